// The reporting screen on the real main window: the invoicing report, the detailed activity
// report through its range dialog and the marking of a range as invoiced, each workbook read back
// by a real reader.

#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "help/gui/HelpWindow.h"
#include "records/program_state.h"
#include "reporting/gui/frmReport.h"
#include "reporting/reportingCode.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"
#include "tests/support/xlsx_reader.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

using testing::child;
using testing::ModalDriver;
using testing::TestOffice;

namespace {

// The test clock starts on this day, so the reporting screen opens with both date pickers set to
// it, and entries written without a day fall on it as well.
const QDate Today(2026, 3, 5);
// First and Last bound the range that most tests report on; entries on these two days are expected
// inside the range, and entries on April 1 outside it.
const QDate First(2026, 3, 1);
const QDate Last(2026, 3, 31);
// The exact message the screen shows when a range has no hours to report; it is also checked after
// marking a range, to show that the marked hours are gone.
const QString NoHours = QStringLiteral("No non-invoiced hours in the selected date range");

// The controls of `window` that the Tab key reaches, in its order, from `first`.
QStringList tabOrder(QWidget* first, const QStringList& listed)
{
    // The walk starts from `first` and follows the focus chain. It keeps only the listed names
    // whose widgets accept Tab focus, each name once, in the order they are reached.
    QStringList order{first->objectName()};
    // The loop ends when the chain runs out or comes back round to `first`, so a closed focus
    // chain can't loop forever.
    for (QWidget* w = first->nextInFocusChain(); w && w != first; w = w->nextInFocusChain())
        if (listed.contains(w->objectName()) && (w->focusPolicy() & Qt::TabFocus) &&
            !order.contains(w->objectName()))
            order << w->objectName();
    // A listed control that Tab can't reach is left out, so comparing against the full list
    // catches it as well as a wrong order.
    return order;
}

// Whether a screen reader has a name to say for each control: its own, its label's or its
// caption.
QStringList unnamed(QWidget* window, const QStringList& controls)
{
    // A widget counts as named when it is some label's buddy, because the label then gives it a
    // name to read out.
    QSet<QWidget*> buddies;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy())
            buddies.insert(label->buddy());
    QStringList missing;
    for (const QString& name : controls) {
        auto* control = window->findChild<QWidget*>(name);
        // For widgets that aren't buttons this is null, and then only the accessible name or a
        // label buddy can name the control.
        const auto* button = qobject_cast<QAbstractButton*>(control);
        // A control that can't be found at all is also reported as missing, so a renamed widget
        // fails the check.
        if (!control || (control->accessibleName().isEmpty() && !buddies.contains(control) &&
                         !(button && !button->text().isEmpty())))
            missing << name;
    }
    return missing;
}

// init and cleanup set the default locale to C, so report titles are compared in the C locale's
// short date format.
QString shortDate(const QDate& day)
{
    return QLocale().toString(day, QLocale::ShortFormat);
}

} // namespace

// Each test gets a new office database, message recorder and failure watch from init, and cleanup
// releases the program before it drops them.
class TestReporting : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    // Records every message box shown, and gives the queued answers to the questions, so a test
    // can check the text, icon and buttons of each box.
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Collects the places where a failure was reported; takePlaces hands back the list, as
    // "reportingCode.markRangeInvoiced" for example.
    std::unique_ptr<testing::FailureWatch> m_watch;
    // Set as the platform clock in init, starting at Today 9:30; this is the date the reporting
    // screen picks up when it opens.
    testing::SteppingClock m_clock{500, QDateTime(Today, QTime(9, 30))};
    QStringList m_opened; // the workbooks the desktop was asked to open
    // Runs inside the open handler, while the screen is still busy with the report, so a test can
    // check the controls before they are enabled again.
    std::function<void()> m_whileOpening;
    // Filled in init; insertEntries turns the short names in its strings into these identifiers,
    // and a name that isn't there gives 0.
    QHash<QString, qint32> m_ids; // users a, b and projects p1 ... p5 by their short names

    frmMDIMain& main() { return *globalCode::mainWindow(); }
    // This is null once the reporting screen is closed, which lets a test wait for it to close.
    frmReport* screen() { return qobject_cast<frmReport*>(main().openedScreen("reporting")); }
    QString progressText() { return child<QLabel>(screen(), "lblProgress")->text(); }
    QString reportsFolder() const
    {
        // The documents folder is set to the office folder in init, so every report of a test
        // lands in a folder that belongs only to that test.
        return QDir(m_office->folder()).filePath(QStringLiteral("Tallyroll Reports"));
    }
    QStringList reportFiles() const
    {
        // Only .xlsx files directly in the folder are listed, so a test can count the workbooks it
        // wrote.
        return QDir(reportsFolder()).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    }

    // On failure, QVERIFY only returns from this helper. The failure is still recorded for the
    // test.
    void openScreen(const QDate& start = First, const QDate& end = Last)
    {
        main().doNavigation("reporting");
        QVERIFY(screen());
        child<QDateEdit>(screen(), "dtStartDate")->setDate(start);
        child<QDateEdit>(screen(), "dtEndDate")->setDate(end);
    }

    void click(const char* button) { child<QPushButton>(screen(), button)->click(); }

    // Entries written as "<project> <user> <hours> [day of March] [invoiced]".
    void insertEntries(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            // For example, "p1 b 9 7 invoiced" splits into project p1, user b, 9 hours and March
            // 7. Any fifth word marks the entry invoiced, whatever that word is.
            const QStringList part = entry.split(u' ');
            // An entry without a day falls on March 5, the clock's Today.
            const int day = part.size() > 3 ? part[3].toInt() : 5;
            // The description repeats the whole entry string, as "work p1 a 2 5", so rows of the
            // detailed report can be matched to their entries.
            m_office->insertTime(m_ids.value(part[0]), m_ids.value(part[1]), QDate(2026, 3, day),
                                 part[2].toDouble(), part.size() > 4,
                                 QStringLiteral("work %1").arg(entry));
        }
    }

    // The one workbook opened so far, read back.
    testing::WorkbookRead openedBook()
    {
        // Zero or several opened workbooks fail the test. An empty read is returned so that the
        // caller's checks after it don't crash.
        if (m_opened.size() != 1) {
            QTest::qFail(qPrintable(QStringLiteral("%1 workbooks opened").arg(m_opened.size())),
                         __FILE__, __LINE__);
            return {};
        }
        return testing::readWorkbook(m_opened.first());
    }
    // The first sheet holds the report itself; value(0) gives an empty sheet when the workbook
    // could not be read.
    testing::SheetRead openedSheet() { return openedBook().sheets.value(0); }

    // The bars of the invoicing report's chart as "<customer>|<hours>", read through the ranges
    // the chart names, after checking that its table and chart are what the sheet "Chart" holds.
    static QStringList chartBars(const testing::WorkbookRead& book)
    {
        // A workbook without a sheet "Chart" gives no bars, which matches the empty list expected
        // when there are no hours to draw.
        const qsizetype at = book.sheetNames().indexOf(QStringLiteral("Chart"));
        if (at < 0)
            return {};
        const testing::SheetRead& sheet = book.sheets[at];
        // line(1, 2) joins the first two cells of row 1 with '|'; the header must read Customer
        // and Hours, and the sheet must hold exactly one chart.
        if (sheet.line(1, 2) != QLatin1String("Customer|Hours") || sheet.charts.size() != 1) {
            QTest::qFail("the sheet Chart holds no table with one chart", __FILE__, __LINE__);
            return {};
        }
        const testing::ChartRead& chart = sheet.charts.first();
        if (chart.kind != QLatin1String("barChart") || chart.categories.size() != 1) {
            QTest::qFail(qPrintable("not one bar chart series: " + chart.kind), __FILE__, __LINE__);
            return {};
        }
        // The names and hours are read from the cells that the chart's ranges point at, not from
        // the table's layout, so a chart pointing at the wrong cells fails.
        const QStringList names = book.range(chart.categories.first());
        const QStringList hours = book.range(chart.values.first());
        QStringList bars;
        // Bars pair up by position; a missing hours cell leaves an empty value after the '|'
        // instead of going past the end of the list.
        for (qsizetype i = 0; i < names.size(); ++i)
            bars << names[i] + u'|' + hours.value(i);
        // The table holds exactly the bars.
        if (sheet.lastRow != names.size() + 1)
            QTest::qFail(qPrintable(QStringLiteral("the table has %1 rows for %2 bars")
                                        .arg(sheet.lastRow - 1)
                                        .arg(names.size())),
                         __FILE__, __LINE__);
        // Row 1 is the header and each bar takes one row under it, so two bars give a last row of
        // 3.
        return bars;
    }

    // Empty cells still produce separators, so a blank row of five columns reads "||||".
    QStringList lines(const testing::SheetRead& sheet, int from, int columns)
    {
        QStringList shown;
        for (int row = from; row <= sheet.lastRow; ++row)
            shown << sheet.line(row, columns);
        return shown;
    }

    // Counts invoiced entries in the whole table, not just in the reported range, so an entry
    // outside the range that gets marked also changes the count.
    qint64 invoicedCount()
    {
        return m_office->scalar("SELECT count(*) FROM \"Times\" WHERE \"blnInvoiced\" = TRUE")
            .toLongLong();
    }

private slots:
    // The fixtures that need no database come first, so they exist even when the engine is missing
    // and the tests that need it return early.
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        platform::setClock(&m_clock);
        QLocale::setDefault(QLocale::c());
        m_opened.clear();
        m_whileOpening = nullptr;
        // Without the engine, no users, projects or program state are set up; tests that touch
        // them begin with TR_REQUIRE_ENGINE, and the user filter test needs none of this.
        if (!testing::engineAvailable())
            return;
        // Ann gets 3 and Bob gets 1 as the last argument; only Ann logs in and becomes the current
        // user.
        m_ids["a"] = m_office->insertUser("Ann", "Adams", "AA", 3);
        m_ids["b"] = m_office->insertUser("Bob", "Brown", "BB", 1);
        m_ids["p1"] = m_office->insertProject("P-1", "Alpha", "Acme");
        m_ids["p2"] = m_office->insertProject("P-2", "Beta", "Acme");
        // Gamma's customer is an empty string and Epsilon's is NULL after the update below, so the
        // tests can tell an empty customer from an absent one.
        m_ids["p3"] = m_office->insertProject("P-3", "Gamma", "");
        m_ids["p4"] = m_office->insertProject("P-4", "Delta", "InitialValue");
        m_ids["p5"] = m_office->insertProject("P-5", "Epsilon", "Zeta");
        // Epsilon's customer is cleared to NULL here because insertProject is given a name for it.
        m_office->execute("UPDATE \"Project Details\" SET \"strCustomer\" = NULL WHERE "
                          "\"lngProjectID\" = ?",
                          {m_ids["p5"]});
        m_office->insertLogin(m_ids["a"]);
        globalCode::initialise();
        state().usrCurrent.loadUser(m_ids["a"]);
        main().enableToolBar();
        platform::setDocumentsFolder(m_office->folder());
        // Instead of opening anything, the handler records each workbook the program asks to open,
        // runs the test's hook, and reports that it opened the file.
        platform::setOpenHandler([this](const QString& file) {
            m_opened << file;
            if (m_whileOpening)
                m_whileOpening();
            return true;
        });
    }

    // Releasing the program comes first, while the office database it may still use is alive; the
    // locale and hooks are reset so the next test starts from defaults.
    void cleanup()
    {
        globalCode::releaseProgram();
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        QLocale::setDefault(QLocale::c());
        testing::resetHooks();
    }

    // ---- the screen --------------------------------------------------------------------------

    void screenOpensOnTodayWithItsControls()
    {
        TR_REQUIRE_ENGINE();
        main().doNavigation("reporting");
        QVERIFY(screen());
        // Both dates come from the stepping clock, not from the real date.
        QCOMPARE(child<QDateEdit>(screen(), "dtStartDate")->date(), Today);
        QCOMPARE(child<QDateEdit>(screen(), "dtEndDate")->date(), Today);
        QCOMPARE(progressText(), QString());
        QVERIFY(!child<QProgressBar>(screen(), "prgProgress")->isVisible());
        // Because Exit is the default button, Return in a date picker closes the screen, as the
        // last step of this test shows.
        QVERIFY(child<QPushButton>(screen(), "btnExit")->isDefault());
        const QList<std::pair<const char*, const char*>> tips = {
            {"dtStartDate", "Click to select a start date"},
            {"dtEndDate", "Click to select an end date"},
            {"btnInvoicing", "Click to see the un-invoiced hours for the dates selected"},
            {"btnDetailedActivityReport", "Click to see the a detailed activity report of "
                                          "un-invoiced times for the selected date range"},
            {"btnInvoiceMark", "Click to to mark as invoiced the times for the dates selected"},
            {"btnHelp", "Click for help"},
            {"btnExit", "Click to exit"}};
        // The tips are compared word for word, with their wording exactly as the screen shows it.
        for (const auto& [name, tip] : tips)
            QCOMPARE(child<QWidget>(screen(), name)->toolTip(), QString::fromUtf8(tip));
        const QStringList order = {
            "dtStartDate",    "dtEndDate", "btnInvoicing", "btnDetailedActivityReport",
            "btnInvoiceMark", "btnHelp",   "btnExit"};
        // The Tab order must reach all seven controls in this order, starting at the start date.
        QCOMPARE(tabOrder(child<QWidget>(screen(), "dtStartDate"), order).join(u','),
                 order.join(u','));
        QCOMPARE(unnamed(screen(), order), QStringList());
        // Help opens the reporting topic over the screen.
        click("btnHelp");
        // The help window is looked for among the children of the main frame window.
        auto* help = main().frameWindow()->findChild<HelpWindow*>();
        QVERIFY(help);
        QCOMPARE(help->browser()->source().toString(), QStringLiteral("qrc:/help/reporting.html"));
        help->close();
        // Enter presses Exit from a date picker.
        child<QDateEdit>(screen(), "dtEndDate")->setFocus();
        QTest::keyClick(child<QDateEdit>(screen(), "dtEndDate"), Qt::Key_Return);
        // QTRY_VERIFY keeps polling, so a close that happens after this call returns still passes.
        QTRY_VERIFY(!screen());
    }

    // ---- the invoicing report ------------------------------------------------------------------

    void invoicingReportLayout_data()
    {
        // Each data row gives the entries, the report rows expected and the chart bars expected.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("rows");  // from row 3, columns A to E
        QTest::addColumn<QStringList>("chart"); // the bars of the sheet "Chart"
        // Tracing this row: Ann on P-1 has 5 + 2.5 = 7.50, Bob on P-1 has 3.00, Ann on P-2 has
        // 2.25 and Bob on Gamma has 1.00. The two invoiced entries drop out. Acme's bar is 7.50 +
        // 3.00 + 2.25 = 12.75. A blank row comes before each customer's group, and a repeated
        // customer or project cell is left empty.
        QTest::newRow("customers, projects and users")
            << QStringList{"p1 a 5",
                           "p1 a 2.5 6",
                           "p1 b 3",
                           "p2 a 2.25",
                           "p3 b 1",
                           "p1 b 9 7 invoiced",
                           "p1 b 9 30 invoiced"}
            << QStringList{"||||",
                           "No Customer|P-3|Gamma|Bob Brown|1.00",
                           "||||",
                           "Acme|P-1|Alpha|Ann Adams|7.50",
                           "|||Bob Brown|3.00",
                           "|P-2|Beta|Ann Adams|2.25"}
            << QStringList{"No Customer|1.00", "Acme|12.75"};
        // Each of the two 0.0004 sums gets no row. P-2 still gets its number and name, because
        // Bob's 0.50 is the first row for Acme left on the sheet.
        QTest::newRow("sums under 0.001 are left out")
            << QStringList{"p1 a 0.0004", "p2 a 0.0004", "p2 b 0.5"}
            << QStringList{"||||", "Acme|P-2|Beta|Bob Brown|0.50"} << QStringList{"Acme|0.50"};
        // Nothing is left to show, but a workbook is still written and opened, with only Sheet1
        // and no message box; compare noHoursNoWorkbook.
        QTest::newRow("only sums under 0.001")
            << QStringList{"p1 a 0.0004"} << QStringList{} << QStringList{};
        // The expected row has an empty customer cell and no blank row before it, yet the chart
        // names the customer InitialValue.
        QTest::newRow("a first customer named InitialValue")
            << QStringList{"p4 a 1"} << QStringList{"|P-4|Delta|Ann Adams|1.00"}
            << QStringList{"InitialValue|1.00"};
        // A NULL customer leaves the customer cell empty in the table, and the chart names it No
        // Customer.
        QTest::newRow("an absent customer")
            << QStringList{"p5 b 2"} << QStringList{"|P-5|Epsilon|Bob Brown|2.00"}
            << QStringList{"No Customer|2.00"};
        // Both ends of the range count: the entries on March 1 and March 31 add up to 1 + 2 =
        // 3.00.
        QTest::newRow("outside the range")
            << QStringList{"p1 a 1 1", "p1 a 2 31"}
            << QStringList{"||||", "Acme|P-1|Alpha|Ann Adams|3.00"} << QStringList{"Acme|3.00"};
    }
    void invoicingReportLayout()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QStringList, entries);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, chart);
        insertEntries(entries);
        // Eight hours on April 1 appear in no expected row, which checks that the end date bounds
        // the query.
        m_office->insertTime(m_ids["p1"], m_ids["a"], QDate(2026, 4, 1), 8); // after the range
        openScreen();
        QString label;
        // The lambda captures by reference and runs inside the open handler during the click
        // below.
        m_whileOpening = [&] {
            // While it runs, no second report can start and the bar shows.
            QVERIFY(!child<QPushButton>(screen(), "btnInvoicing")->isEnabled());
            QVERIFY(!child<QPushButton>(screen(), "btnInvoiceMark")->isEnabled());
            QVERIFY(!child<QPushButton>(screen(), "btnExit")->isEnabled());
            QVERIFY(child<QProgressBar>(screen(), "prgProgress")->isVisible());
        };
        // The click returns only once the report has been built and opened, so the checks below
        // see its final state.
        click("btnInvoicing");
        QCOMPARE(progressText(), QStringLiteral("Report Completed"));
        QVERIFY(child<QPushButton>(screen(), "btnInvoicing")->isEnabled());
        QVERIFY(!child<QProgressBar>(screen(), "prgProgress")->isVisible());
        QCOMPARE(m_boxes->shown.size(), 0);
        const testing::WorkbookRead book = openedBook();
        // The report on the first sheet as it always was; the chart beside it, when there are
        // hours to draw.
        QCOMPARE(book.sheetNames(),
                 (chart.isEmpty() ? QStringList{"Sheet1"} : QStringList{"Sheet1", "Chart"}));
        QCOMPARE(chartBars(book), chart);
        const testing::SheetRead sheet = book.sheets.value(0);
        QVERIFY(sheet.charts.isEmpty());
        QCOMPARE(QFileInfo(m_opened.first()).dir().path(), reportsFolder());
        QCOMPARE(sheet.shown(1, 1),
                 "Invoicing Report: Between " + shortDate(First) + " and " + shortDate(Last));
        QVERIFY(sheet.cell(1, 1)->bold);
        QCOMPARE(sheet.cell(1, 1)->size, 12.0);
        QCOMPARE(sheet.line(2, 5),
                 QStringLiteral("Customer|Project Number|Project Name|Name|Hours"));
        for (int column = 1; column <= 5; ++column)
            QVERIFY(sheet.cell(2, column)->bold);
        // Column A has a width of exactly 16, while other columns are only checked to fit their
        // text.
        QCOMPARE(sheet.widths.value(1), 16.0);
        QCOMPARE(lines(sheet, 3, 5), rows);
        // Only rows with a fifth cell are checked, since sheet.cell gives null for the blank
        // separator rows.
        for (int row = 3; row <= sheet.lastRow; ++row) {
            if (const testing::CellRead* hours = sheet.cell(row, 5)) {
                // Each hours cell must hold a number, 'n', not text, with two decimals as its
                // format.
                QCOMPARE(hours->kind, QChar(u'n'));
                QCOMPARE(hours->format, QStringLiteral("#0.00"));
                QVERIFY(!hours->bold);
            }
        }
        // Column D must be at least as wide as the nine characters of "Bob Brown", the longest
        // name in any row.
        if (!rows.isEmpty())
            QVERIFY(sheet.widths.value(4) >= QStringLiteral("Bob Brown").size());
    }

    void noHoursNoWorkbook_data()
    {
        // Each row gives the entries and the start and end dates to set on the screen.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("no entries") << QStringList{} << First << Last;
        QTest::newRow("all invoiced") << QStringList{"p1 a 1 5 invoiced"} << First << Last;
        // The dates go to the query in the order given: a start after the end finds nothing.
        QTest::newRow("start after end") << QStringList{"p1 a 1 5"} << Last << First;
    }
    void noHoursNoWorkbook()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QStringList, entries);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        insertEntries(entries);
        openScreen(start, end);
        click("btnInvoicing");
        // Exactly one box is shown, with this text, no icon and only an OK button.
        QCOMPARE(m_boxes->texts(), QStringList{NoHours});
        QCOMPARE(m_boxes->shown[0].icon, platform::Icon::None);
        QCOMPARE(m_boxes->shown[0].buttons, platform::Buttons::Ok);
        QCOMPARE(progressText(), QStringLiteral("No Records Returned"));
        QVERIFY(m_opened.isEmpty());
        // Nothing is written to the reports folder, so no empty workbook is left behind.
        QCOMPARE(reportFiles(), QStringList());
    }

    // One bar per customer, in the report's order, each the sum of the hours the report shows
    // for it; a customer without a name, with or without a value, is one "No Customer".
    void chartSumsTheHoursPerCustomer()
    {
        TR_REQUIRE_ENGINE();
        // Here No Customer is 1 + 2 + 0.25 = 3.25, joining the empty Gamma and the NULL Epsilon.
        // Acme shows rows of 0.33 + 0.33 + 1.50 = 2.16, not the 2.17 that the raw sum of 2.166
        // would round to. The invoiced entry drops out.
        insertEntries({"p1 a 0.333", "p1 b 0.333", "p2 a 1.5 6", "p3 b 1", "p5 a 2", "p5 b 0.25",
                       "p4 a 4", "p1 a 9 9 invoiced"});
        // The report is built directly, without the screen; it returns the path of the workbook it
        // handed to the open handler.
        const QString file = reportingCode::getTimeReport(First, Last);
        QCOMPARE(m_opened, QStringList{file});
        const testing::WorkbookRead book = openedBook();
        QCOMPARE(chartBars(book),
                 (QStringList{"No Customer|3.25", "Acme|2.16", "InitialValue|4.00"}));
        // The chart sheet is the second sheet, at index 1.
        const testing::SheetRead& sheet = book.sheets.value(1);
        const testing::ChartRead& chart = sheet.charts.first();
        QCOMPARE(chart.direction, QStringLiteral("bar"));
        QCOMPARE(chart.title, QStringLiteral("Hours per Customer"));
        // The hours column of the chart table must hold numbers with the same two-decimal format
        // as the report.
        QCOMPARE(sheet.cell(2, 2)->kind, QChar(u'n'));
        QCOMPARE(sheet.cell(2, 2)->format, QStringLiteral("#0.00"));
        QVERIFY(sheet.cell(1, 1)->bold && sheet.cell(1, 2)->bold);
        // Column A must fit "InitialValue", the longest customer name in the table.
        QVERIFY(sheet.widths.value(1) >= QStringLiteral("InitialValue").size());
    }

    void twoReportsTwoFiles()
    {
        TR_REQUIRE_ENGINE();
        insertEntries({"p1 a 1"});
        openScreen();
        click("btnInvoicing");
        // Two reports in a row must write two different files, both left in the folder, so the
        // second one doesn't overwrite the first.
        click("btnInvoicing");
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(m_opened[0] != m_opened[1]);
        QCOMPARE(reportFiles().size(), 2);
        // Row 4 holds the first data row, because row 3 is the blank row before the customer
        // group.
        for (const QString& file : m_opened)
            QCOMPARE(testing::readWorkbook(file).sheets.value(0).line(4, 5),
                     QStringLiteral("Acme|P-1|Alpha|Ann Adams|1.00"));
    }

    void nothingToOpenTheReportKeepsIt()
    {
        TR_REQUIRE_ENGINE();
        insertEntries({"p1 a 1"});
        // The handler now says it opened nothing, and the screen takes that to mean no spreadsheet
        // program is available.
        platform::setOpenHandler([](const QString&) { return false; });
        openScreen();
        click("btnInvoicing");
        QCOMPARE(
            m_boxes->texts(),
            QStringList{"You must have Microsoft Excel to generate reports from Tallyroll Lite"});
        // The progress text stays at the building stage, and the written workbook is left in the
        // folder.
        QCOMPARE(progressText(), QStringLiteral("Building Excel Worksheet......"));
        QCOMPARE(reportFiles().size(), 1);
    }

    void aReportThatCannotBeSavedIsReported()
    {
        TR_REQUIRE_ENGINE();
        insertEntries({"p1 a 1"});
        // Reports are now aimed at a folder that can't be written to, so saving the workbook
        // fails.
        platform::setDocumentsFolder(testing::unwritableFolder(m_office->folder()));
        openScreen();
        click("btnInvoicing");
        // The failure is recorded at getTimeReport, nothing is opened, and the button is enabled
        // again so that another report can be tried.
        QCOMPARE(m_watch->takePlaces(), QStringList{"reportingCode.getTimeReport"});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(child<QPushButton>(screen(), "btnInvoicing")->isEnabled());
    }

    // ---- the detailed activity report ----------------------------------------------------------

    void detailedReportLayout()
    {
        TR_REQUIRE_ENGINE();
        // Tracing March 5: Ann has 2 + 1.5 = 3.50 and Bob has 4.00, so the day totals 7.50. On
        // March 6, Ann has 1.00. Bob's 0.001 and Ann's 0.0005 appear in no row, and Bob's invoiced
        // 3 hours drop out. The period totals 7.50 + 1.00 = 8.50.
        insertEntries({"p1 a 2 5", "p2 a 1.5 5", "p3 b 4 5", "p1 b 0.001 5", "p1 a 1 6",
                       "p1 a 0.0005 6", "p1 b 3 6 invoiced"});
        openScreen();
        // The driver acts on the range dialog when it appears, and presses OK with the dialog's
        // first choice, all users.
        ModalDriver range("frmReportRange",
                          [](QWidget* dialog) { child<QPushButton>(dialog, "btnOK")->click(); });
        click("btnDetailedActivityReport");
        QVERIFY(range.acted());
        QCOMPARE(progressText(), QStringLiteral("Report Completed"));
        const testing::SheetRead sheet = openedSheet();
        QCOMPARE(sheet.shown(1, 1), "Detailed Activity Report: Between " + shortDate(First) +
                                        " and " + shortDate(Last) + " for ALL USERS");
        QCOMPARE(sheet.line(2, 7), QStringLiteral("Date|User Name|Customer|Project Number|"
                                                  "Project Name|Activity Description|Time"));
        const QString day5 = "Reporting Day: " + shortDate(QDate(2026, 3, 5));
        const QString day6 = "Reporting Day: " + shortDate(QDate(2026, 3, 6));
        // Gamma has an empty customer, so Bob's row leaves the customer cell empty; a blank row
        // comes before the grand total for the period.
        QCOMPARE(lines(sheet, 3, 7),
                 (QStringList{day5 + "||||||", "|Ann Adams|Acme|P-1|Alpha|work p1 a 2 5|2.00",
                              "|Ann Adams|Acme|P-2|Beta|work p2 a 1.5 5|1.50",
                              "|||||Ann Adams Daily Total|3.50",
                              "|Bob Brown||P-3|Gamma|work p3 b 4 5|4.00",
                              "|||||Bob Brown Daily Total|4.00", "|||||Grand Total for Day|7.50",
                              day6 + "||||||", "|Ann Adams|Acme|P-1|Alpha|work p1 a 1 6|1.00",
                              "|||||Ann Adams Daily Total|1.00", "|||||Grand Total for Day|1.00",
                              "||||||", "|||||Grand Total for Period|8.50"}));
        // Row 3 is checked in column A, where the day heading sits, and every other row in column
        // F. The rows are the header, the day heading, a detail row, a daily total, a day total
        // and the period total.
        const QList<std::tuple<int, bool, double>> fonts = {{2, true, 11},  {3, false, 11},
                                                            {4, false, 11}, {6, true, 10},
                                                            {9, true, 12},  {15, true, 12}};
        for (const auto& [row, bold, size] : fonts) {
            const testing::CellRead* cell = sheet.cell(row, row == 3 ? 1 : 6);
            QVERIFY2(cell && cell->bold == bold && cell->size == size,
                     qPrintable(QString::number(row)));
        }
        // Row 6 is Ann's first daily total; its time must be a number shown with two decimals.
        QCOMPARE(sheet.cell(6, 7)->format, QStringLiteral("#0.00"));
        QCOMPARE(sheet.cell(6, 7)->kind, QChar(u'n'));
        QCOMPARE(sheet.widths.value(1), 16.0);
        // Column F must fit the longest label, "Grand Total for Period".
        QVERIFY(sheet.widths.value(6) >= QStringLiteral("Grand Total for Period").size());
    }

    void oneEntryDetailedReport()
    {
        TR_REQUIRE_ENGINE();
        insertEntries({"p1 b 0.25 9"});
        // An empty user list reports on every user.
        const QString file = reportingCode::getDetailedTimeReport(First, Last, {});
        QCOMPARE(m_opened, QStringList{file});
        const testing::SheetRead sheet = openedSheet();
        QCOMPARE(sheet.shown(3, 1), "Reporting Day: " + shortDate(QDate(2026, 3, 9)));
        QCOMPARE(sheet.shown(4, 2), QStringLiteral("Bob Brown"));
        QCOMPARE(sheet.shown(5, 6), QStringLiteral("Bob Brown Daily Total"));
        QCOMPARE(sheet.shown(6, 6), QStringLiteral("Grand Total for Day"));
        // Row 7 is the blank row, so the sheet ends at row 8 with the period total of 0.25.
        QCOMPARE(sheet.line(7, 7), QStringLiteral("||||||"));
        QCOMPARE(sheet.line(8, 7), QStringLiteral("|||||Grand Total for Period|0.25"));
        QCOMPARE(sheet.lastRow, 8);
    }

    // The filter is built without the database: each identifier becomes one comparison, joined by
    // OR inside one bracket, with a trailing space.
    void userFilterIsBuiltFromNumbers()
    {
        QCOMPARE(reportingCode::detailedUserFilter({3, 7}),
                 QStringLiteral("AND (\"Times\".\"lngUserID\"=3 OR \"Times\".\"lngUserID\"=7) "));
        QCOMPARE(reportingCode::detailedUserFilter({12}),
                 QStringLiteral("AND (\"Times\".\"lngUserID\"=12) "));
    }

    void rangeDialogChoosesTheUsers_data()
    {
        QTest::addColumn<bool>("selecting");    // "Report on selected users"
        // Names are moved in this order; "every user chosen" moves Bob first, yet expects the
        // report rows ordered Ann, Bob, Carl.
        QTest::addColumn<QStringList>("moved"); // users moved to the selected list, in order
        // Choosing every user gives the same "ALL USERS" title as the all-users option.
        QTest::addColumn<QString>("titleEnd");  // "" when no report is written
        QTest::addColumn<QStringList>("users"); // whose entries the report holds
        QTest::newRow("one chosen") << true << QStringList{"Bob Brown"} << " for users: Bob Brown"
                                    << QStringList{"Bob Brown"};
        QTest::newRow("every user chosen")
            << true << QStringList{"Bob Brown", "Ann Adams", "Carl Cole"} << " for ALL USERS"
            << QStringList{"Ann Adams", "Bob Brown", "Carl Cole"};
        QTest::newRow("all users after moving")
            << false << QStringList{"Bob Brown"} << " for ALL USERS"
            << QStringList{"Ann Adams", "Bob Brown", "Carl Cole"};
        QTest::newRow("nobody chosen") << true << QStringList{} << QString() << QStringList{};
    }
    void rangeDialogChoosesTheUsers()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, selecting);
        QFETCH(QStringList, moved);
        QFETCH(QString, titleEnd);
        QFETCH(QStringList, users);
        // Carl exists only in this test, as a third user, so choosing everyone is different from
        // choosing one.
        const qint32 carl = m_office->insertUser("Carl", "Cole", "CC", 1);
        m_ids["c"] = carl;
        insertEntries({"p1 a 1", "p1 b 2", "p1 c 3"});
        openScreen();
        bool closedSelection = false;
        ModalDriver range("frmReportRange", [&](QWidget* dialog) {
            auto* unselected = child<QListWidget>(dialog, "lstUnselected");
            auto* selected = child<QListWidget>(dialog, "lstSelected");
            // This is read before anything is clicked: the dialog opens on all users, with both
            // lists and the range frame disabled.
            closedSelection = child<QRadioButton>(dialog, "optAll")->isChecked() &&
                              !unselected->isEnabled() && !selected->isEnabled() &&
                              !child<QWidget>(dialog, "fraRangeReporting")->isEnabled();
            const QStringList order = {"optAll",      "optSelected",   "lstSelected", "btnSelect",
                                       "btnUnselect", "lstUnselected", "btnOK",       "btnExit"};
            QCOMPARE(unnamed(dialog, order), QStringList());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Reporting Range"));
            QVERIFY(child<QPushButton>(dialog, "btnOK")->isDefault());
            // Choosing selected users is what lets the arrows move names between the lists below.
            child<QRadioButton>(dialog, "optSelected")->click();
            // The two option buttons share one Tab stop; the arrow keys move between them.
            QStringList tabbed = order;
            tabbed.removeOne("optSelected");
            // The Tab walk starts at optAll and must not reach optSelected on its own.
            QCOMPARE(tabOrder(child<QWidget>(dialog, "optAll"), order).join(u','),
                     tabbed.join(u','));
            // An arrow with nothing highlighted moves nobody.
            child<QPushButton>(dialog, "btnSelect")->click();
            QCOMPARE(selected->count(), 0);
            for (const QString& name : moved) {
                const auto found = unselected->findItems(name, Qt::MatchExactly);
                QCOMPARE(found.size(), 1);
                found.first()->setSelected(true);
                child<QPushButton>(dialog, "btnSelect")->click();
            }
            // New items go to the end of the list, keeping their user's identifier.
            if (!moved.isEmpty()) {
                QCOMPARE(selected->item(selected->count() - 1)->text(), moved.last());
                // The first item keeps its user's identifier; in every data row that moves
                // someone, the first name moved is Bob Brown.
                QCOMPARE(selected->item(0)->data(Qt::UserRole).toInt(),
                         m_ids[moved.first() == "Bob Brown" ? "b" : "a"]);
            }
            // A user moved back goes to the end of the other list.
            if (moved.size() == 1) {
                selected->item(0)->setSelected(true);
                child<QPushButton>(dialog, "btnUnselect")->click();
                QCOMPARE(unselected->item(unselected->count() - 1)->text(), moved.first());
                unselected->item(unselected->count() - 1)->setSelected(true);
                // Highlighting a name in one list leaves nothing highlighted in the other, so the
                // next arrow moves only this name.
                QVERIFY(selected->selectedItems().isEmpty());
                child<QPushButton>(dialog, "btnSelect")->click();
            }
            // Going back to all users after moving names reports on everyone, whatever the
            // selected list holds.
            if (!selecting)
                child<QRadioButton>(dialog, "optAll")->click();
            child<QPushButton>(dialog, "btnOK")->click();
        });
        click("btnDetailedActivityReport");
        QVERIFY(range.acted());
        QVERIFY(closedSelection);
        // Whether OK was refused or accepted, no modal dialog is left open.
        QVERIFY(!QApplication::activeModalWidget());
        if (titleEnd.isEmpty()) {
            QCOMPARE(m_boxes->texts(), QStringList{"You must select some users to report on"});
            QCOMPARE(m_boxes->shown[0].title, QStringLiteral("Select Users"));
            QVERIFY(m_opened.isEmpty());
            return;
        }
        const testing::SheetRead sheet = openedSheet();
        QVERIFY2(sheet.shown(1, 1).endsWith(titleEnd), qPrintable(sheet.shown(1, 1)));
        // Only detail rows have a user name in column B, because totals sit in column F; each user
        // has one entry, so each name appears once.
        QStringList reported;
        for (int row = 3; row <= sheet.lastRow; ++row)
            if (!sheet.shown(row, 2).isEmpty())
                reported << sheet.shown(row, 2);
        QCOMPARE(reported, users);
    }

    // ---- marking invoiced ----------------------------------------------------------------------

    void markingAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(platform::Answer::No);
        QTest::newRow("yes") << int(platform::Answer::Yes);
    }
    void markingAsksFirst()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, answer);
        // Four entries are left to mark: March 1, 31, 15 and 4, both ends of the range included,
        // and the 0-hour entry too. The March 20 entry is already invoiced, and the April entry
        // lies outside the range.
        insertEntries({"p1 a 1 1", "p2 b 0 31", "p3 a 2 15", "p1 b 4 20 invoiced", "p1 a 5 4"});
        m_office->insertTime(m_ids["p1"], m_ids["a"], QDate(2026, 4, 1), 8); // after the range
        openScreen();
        // The answer is queued before the click, so that the confirmation question gets it.
        m_boxes->answers.enqueue(platform::Answer(answer));
        click("btnInvoiceMark");
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Warning: If you mark a range of times as invoiced they will no "
                             "longer appear \nin Invoicing reports and users will no longer be "
                             "able to edit them.\n\nAre you sure you wish to mark this date range "
                             "as Invoiced?"});
        QCOMPARE(m_boxes->shown[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(m_boxes->shown[0].icon, platform::Icon::None);
        if (platform::Answer(answer) == platform::Answer::No) {
            QCOMPARE(progressText(), QString());
            // Answering No changes nothing: only the entry that was invoiced from the start is
            // counted.
            QCOMPARE(invoicedCount(), 1);
            return;
        }
        // Every user's entries of the range, those of 0 hours too.
        QCOMPARE(progressText(), QStringLiteral("4 records updated"));
        // 1 + 4 = 5 are invoiced now, while the April entry stays uninvoiced.
        QCOMPARE(invoicedCount(), 5);
        m_boxes->answers.enqueue(platform::Answer::Yes);
        click("btnInvoiceMark");
        // A second run finds nothing to mark, and shows only its question, with no message box
        // after it.
        QCOMPARE(progressText(), QStringLiteral("No Records Returned"));
        QCOMPARE(m_boxes->shown.size(), 2); // the two questions, no other box
        click("btnInvoicing");
        // The invoicing report now finds no hours in the range.
        QCOMPARE(m_boxes->texts().last(), NoHours);
    }

    void markingStopsAtARowChangedElsewhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("changed") << "UPDATE \"Times\" SET \"dblHours\" = 9 WHERE \"lngID\" = ?";
        QTest::newRow("deleted") << "DELETE FROM \"Times\" WHERE \"lngID\" = ?";
    }
    void markingStopsAtARowChangedElsewhere()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, change);
        QList<qint32> ids;
        for (int i = 0; i < 5; ++i)
            ids << m_office->insertTime(m_ids["p1"], m_ids["a"], QDate(2026, 3, 2 + i), 1);
        QStringList texts;
        reportingCode::Progress progress;
        // The text callback collects every progress message in order, so the last message shows
        // which entry was updated last.
        progress.text = [&](const QString& text) { texts << text; };
        // Between the reading and the first write, another desk changes the third entry.
        progress.step = [&](qint64 done, qint64 total) {
            if (done == 0 && total == 5)
                m_office->execute(change, {ids[2]});
        };
        // Marking stops at the changed entry and returns 2, the count of entries it marked before
        // it.
        QCOMPARE(reportingCode::markRangeInvoiced(First, Last, progress), 2);
        QCOMPARE(m_watch->takePlaces(), QStringList{"reportingCode.markRangeInvoiced"});
        // The last message names the second entry, the last one written before the run stopped.
        QCOMPARE(texts.last(), QStringLiteral("Time Record ID= %1 updated").arg(ids[1]));
        QList<bool> invoiced;
        for (qint32 id : {ids[0], ids[1], ids[3], ids[4]})
            invoiced << m_office
                            ->scalar("SELECT \"blnInvoiced\" FROM \"Times\" WHERE \"lngID\" = ?",
                                     {id})
                            .toBool();
        // The third entry is left out of this list because it may have been deleted; the two
        // entries after it stay unmarked.
        QCOMPARE(invoiced, (QList<bool>{true, true, false, false}));
        QCOMPARE(invoicedCount(), 2);
        // The rest are marked by the next run.
        QCOMPARE(reportingCode::markRangeInvoiced(First, Last),
                 change.startsWith("DELETE") ? 2 : 3);
    }

    void markingWritesGroupAfterGroup()
    {
        TR_REQUIRE_ENGINE();
        // More entries than one group of writes, so that the groups follow one another.
        const int entries = 1203;
        QVariantList values;
        QStringList rows;
        // All the entries go in through one INSERT, one row of three placeholders each.
        for (int i = 0; i < entries; ++i)
            rows << "(?, ?, 'x', ?, 0.5, FALSE)";
        // i % 28 + 1 keeps every date between March 1 and March 28, inside the range; every entry
        // is Bob's on P-1 at 0.5 hours.
        for (int i = 0; i < entries; ++i)
            values << m_ids["p1"] << m_ids["b"] << QDate(2026, 3, 1 + i % 28);
        m_office->execute(
            "INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
            "\"memDescription\", \"datDate\", \"dblHours\", \"blnInvoiced\") VALUES " +
                rows.join(", "),
            values);
        QStringList texts;
        reportingCode::Progress progress;
        progress.text = [&](const QString& text) { texts << text; };
        QCOMPARE(reportingCode::markRangeInvoiced(First, Last, progress), entries);
        // The final message gives the full count, however many groups of writes the run took.
        QCOMPARE(texts.last(), QStringLiteral("1203 records updated"));
        QCOMPARE(invoicedCount(), entries);
    }
};

// The main function runs the tests with a widgets application, since the tests drive real windows.
TR_WIDGETS_TEST_MAIN(TestReporting)
#include "test_reporting.moc"
