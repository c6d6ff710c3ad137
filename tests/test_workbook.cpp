// The workbook writer, read back by a real reader, and where reports are saved.

#include "errors/failure.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "reporting/reportFiles.h"
#include "reporting/workbook.h"
#include "tests/support/fixture.h"
#include "tests/support/xlsx_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using reporting::Workbook;
using testing::readWorkbook;

// Qt Test runs each private slot as a test, with init before it and cleanup after it. Every test
// therefore gets a fresh temporary folder and default platform hooks.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cellsKeepTheirKinds_data();
    void cellsKeepTheirKinds();
    void sheetsAreAddedAndNamed();
    void fontsWidthsAndFittedColumns();
    void insertedRowMovesTheRowBeingWrittenDown();
    void finishedRowsAreRefusedNotLost();
    void rowsBeyondTheSheetAreRefused();
    void barChartsDrawATableOfTheirSheet();
    void aFileThatCannotBeWrittenIsReportedInWords();
    void reportsGetFilesOfTheirOwnInTheDocumentsFolder();
    void aReportNothingOpensStaysWithTheMessage();

private:
    // Builds a path inside the current test's temporary folder; it is valid only between init and
    // cleanup.
    QString file(const QString& name) const { return m_dir->filePath(name); }
    // Owned per test; resetting it removes the folder and every workbook written there.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorkbook::init()
{
    // Hooks are reset before the folder is made, so a clock or folder left set by an earlier test
    // cannot reach this one.
    platform::resetHooks();
    m_dir = std::make_unique<QTemporaryDir>();
    // Fails the coming test when no temporary folder could be made.
    QVERIFY(m_dir->isValid());
}

void TestWorkbook::cleanup()
{
    // Tests install a clock and an open handler that point at their own locals, which are gone
    // once the test returns.
    platform::resetHooks();
    m_dir.reset();
}

// Each row gives a value, the cell kind letter the reader reports (s text, n number, d date, b
// boolean) and the text shown for it.
void TestWorkbook::cellsKeepTheirKinds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    // Ampersand and angle brackets must survive being written into the file and read back
    // unchanged.
    QTest::newRow("text") << QVariant(QStringLiteral("Müller & Söhne <Ltd>")) << "s"
                          << "Müller & Söhne <Ltd>";
    // A leading equals sign does not make a formula; the cell reads back as text with the same
    // characters.
    QTest::newRow("text like a formula") << QVariant(QStringLiteral("=1+1")) << "s"
                                         << "=1+1";
    QTest::newRow("whole number") << QVariant(qint32(42)) << "n"
                                  << "42";
    QTest::newRow("fraction") << QVariant(7.25) << "n"
                              << "7.25";
    QTest::newRow("single precision") << QVariant(float(0.5)) << "n"
                                      << "0.5";
    QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << "d"
                          << "2026-03-05";
    // A date-time at midnight is written as a date cell showing the day alone.
    QTest::newRow("midnight is a day") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(0, 0))) << "d"
                                       << "2026-03-05";
    QTest::newRow("true") << QVariant(true) << "b"
                          << "TRUE";
    QTest::newRow("false") << QVariant(false) << "b"
                           << "FALSE";
}

void TestWorkbook::cellsKeepTheirKinds()
{
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    Workbook book(file(QStringLiteral("kinds.xlsx")));
    // Row 1 stays empty, so the written row keeps its number rather than closing up to the top.
    book.writeValue(2, 3, value);
    book.writeValue(2, 4, QVariant()); // a null field leaves its cell empty
    book.save();
    const auto read = readWorkbook(book.path());
    QCOMPARE(read.sheets.size(), 1);
    const testing::CellRead* cell = read.sheets[0].cell(2, 3);
    QVERIFY(cell);
    QCOMPARE(QString(cell->kind), kind);
    QCOMPARE(cell->shown, shown);
    // The null value leaves column 4 empty, and the sheet's last row is still the one written.
    QCOMPARE(read.sheets[0].shown(2, 4), QString());
    QCOMPARE(read.sheets[0].lastRow, 2);
}

void TestWorkbook::sheetsAreAddedAndNamed()
{
    // The second argument makes three sheets at once. Sheet numbers start at 1: sheet 2 reads back
    // at index 1.
    Workbook book(file(QStringLiteral("sheets.xlsx")), 3);
    QCOMPARE(book.sheetCount(), 3);
    book.selectSheet(2);
    book.setSheetName(QStringLiteral("Times"));
    book.writeText(1, 1, QStringLiteral("on two"));
    // A new sheet is appended and becomes current, so three sheets make it number 4.
    book.addSheet();
    QCOMPARE(book.currentSheet(), 4);
    book.setSheetName(QStringLiteral("User Details"));
    book.writeNumber(1, 1, 4);
    // Back to the first sheet: each sheet keeps its own rows.
    book.selectSheet(1);
    book.writeText(5, 2, QStringLiteral("on one"));
    book.selectSheet(2);
    // Sheet 2 already holds a row, so renaming it throws, and the name given before its first
    // write is kept.
    QVERIFY_THROWS_EXCEPTION(Failure, book.setSheetName(QStringLiteral("Renamed")));
    book.save();

    const auto read = readWorkbook(book.path());
    QCOMPARE(read.sheets.size(), 4);
    // A sheet never named keeps the default name.
    QCOMPARE(read.sheets[0].name, QStringLiteral("Sheet1"));
    QCOMPARE(read.sheets[0].shown(5, 2), QStringLiteral("on one"));
    QCOMPARE(read.sheets[1].name, QStringLiteral("Times"));
    QCOMPARE(read.sheets[1].shown(1, 1), QStringLiteral("on two"));
    // The third sheet was never selected, so it exists with no rows.
    QCOMPARE(read.sheets[2].lastRow, 0);
    QCOMPARE(read.sheets[3].name, QStringLiteral("User Details"));
    QCOMPARE(read.sheets[3].shown(1, 1), QStringLiteral("4"));
}

void TestWorkbook::fontsWidthsAndFittedColumns()
{
    Workbook book(file(QStringLiteral("fonts.xlsx")));
    book.writeText(1, 1, QStringLiteral("Title"));
    // Bold and size set on one cell leave its neighbour at (1,2) plain.
    book.setCellBold(1, 1);
    book.setCellFontSize(1, 1, 12);
    book.writeText(1, 2, QStringLiteral("plain"));
    book.writeText(2, 1, QStringLiteral("a"));
    // The format string is stored on the cell. The reader shows 3.5 as 3.50, while the stored
    // number stays 3.5.
    book.writeNumber(2, 2, 3.5, QStringLiteral("#0.00"));
    // Row 2 is still being written, so row styling applies to each cell already in it and is
    // recorded for the row too.
    book.setRowBold(2);
    book.setRowFontSize(2, 10);
    book.setColumnWidth(1, 16);
    book.writeText(3, 3, QStringLiteral("x"));
    book.writeText(3, 4, QStringLiteral("short"));
    book.writeText(4, 3, QString(40, u'w'));
    // The widest value in column 3 is 40 characters, so the fitted width must fall in [40, 48).
    // Column 4's widest value, short, has 5 characters, giving [5, 9).
    book.autofitColumn(3);
    book.autofitColumn(4);
    book.autofitColumn(5); // nothing written there: left as it is
    book.save();

    const auto sheet = readWorkbook(book.path()).sheets.value(0);
    const testing::CellRead* title = sheet.cell(1, 1);
    QVERIFY(title && title->bold);
    QCOMPARE(title->size, 12.0);
    QVERIFY(!sheet.cell(1, 2)->bold);
    for (int column : {1, 2}) {
        QVERIFY(sheet.cell(2, column)->bold);
        QCOMPARE(sheet.cell(2, column)->size, 10.0);
    }
    QCOMPARE(sheet.boldRows.value(2), true);
    QCOMPARE(sheet.rowSizes.value(2), 10.0);
    QCOMPARE(sheet.cell(2, 2)->format, QStringLiteral("#0.00"));
    QCOMPARE(sheet.shown(2, 2), QStringLiteral("3.50"));
    QCOMPARE(sheet.cell(2, 2)->number, 3.5);
    // A width set by hand is kept exactly.
    QCOMPARE(sheet.widths.value(1), 16.0);
    // Fitted: at least as wide as the widest value, not far beyond it.
    QVERIFY2(sheet.widths.value(3) >= 40 && sheet.widths.value(3) < 48,
             qPrintable(QString::number(sheet.widths.value(3))));
    QVERIFY2(sheet.widths.value(4) >= 5 && sheet.widths.value(4) < 9,
             qPrintable(QString::number(sheet.widths.value(4))));
    // No width is recorded for a column that holds nothing.
    QVERIFY(!sheet.widths.contains(5));
}

void TestWorkbook::insertedRowMovesTheRowBeingWrittenDown()
{
    Workbook book(file(QStringLiteral("insert.xlsx")));
    book.writeText(1, 1, QStringLiteral("head"));
    book.writeText(3, 1, QStringLiteral("moved"));
    book.setRowBold(3);
    book.insertRow(3); // the row being written moves to 4
    book.insertRow(9); // below anything written: nothing moves
    book.writeText(4, 2, QStringLiteral("beside"));
    book.save();
    const auto sheet = readWorkbook(book.path()).sheets.value(0);
    // Inserting at row 3 while writing it pushed its text and bold to row 4, leaving row 3 as two
    // empty cells. Row 4 stays open for the later write beside it.
    QCOMPARE(sheet.line(3, 2), QStringLiteral("|"));
    QCOMPARE(sheet.line(4, 2), QStringLiteral("moved|beside"));
    QVERIFY(sheet.cell(4, 1)->bold);
    // Inserting at row 9, below everything written, moved nothing, so row 4 is still last.
    QCOMPARE(sheet.lastRow, 4);
}

void TestWorkbook::finishedRowsAreRefusedNotLost()
{
    Workbook book(file(QStringLiteral("order.xlsx")));
    book.writeText(1, 1, QStringLiteral("one"));
    book.writeText(2, 1, QStringLiteral("two"));
    // Rows stream downward: once row 2 is begun, writing, styling or inserting in row 1 throws.
    QVERIFY_THROWS_EXCEPTION(Failure, book.writeText(1, 2, QStringLiteral("late")));
    QVERIFY_THROWS_EXCEPTION(Failure, book.setRowBold(1));
    QVERIFY_THROWS_EXCEPTION(Failure, book.insertRow(1));
    QVERIFY_THROWS_EXCEPTION(Failure,
                             book.writeText(3, 1, QString(Workbook::MaxTextLength + 1, u'x')));
    book.writeText(3, 1, QString(Workbook::MaxTextLength, u'x'));
    book.save();
    // Once saved, the book takes no more writes.
    QVERIFY_THROWS_EXCEPTION(Failure, book.writeText(4, 1, QStringLiteral("after")));
    const auto sheet = readWorkbook(book.path()).sheets.value(0);
    // Column 2 of row 1 is still empty, so the refused write left nothing, and row 1's text
    // survives.
    QCOMPARE(sheet.line(1, 2), QStringLiteral("one|"));
    QCOMPARE(sheet.line(2, 1), QStringLiteral("two"));
    QCOMPARE(sheet.shown(3, 1).size(), Workbook::MaxTextLength);
}

void TestWorkbook::rowsBeyondTheSheetAreRefused()
{
    Workbook book(file(QStringLiteral("limit.xlsx")));
    // The last allowed row is accepted.
    book.writeText(Workbook::MaxRows, 1, QStringLiteral("last"));
    try {
        book.writeText(Workbook::MaxRows + 1, 1, QStringLiteral("beyond"));
        QFAIL("a row beyond the sheet was taken");
    } catch (const Failure& failure) {
        // The failure carries the overflow number and states the row limit in its message.
        QCOMPARE(failure.number(), long(Failure::Overflow));
        QVERIFY(failure.description().contains(QStringLiteral("1048576 rows")));
    }
    // Inserting at the last row would push that row beyond the sheet, so it throws.
    QVERIFY_THROWS_EXCEPTION(Failure, book.insertRow(Workbook::MaxRows));
    // Columns have their own limit; even empty text past it throws.
    QVERIFY_THROWS_EXCEPTION(Failure, book.writeText(1, Workbook::MaxColumns + 1, QString()));
    book.save();
    QCOMPARE(readWorkbook(book.path()).sheets.value(0).shown(Workbook::MaxRows, 1),
             QStringLiteral("last"));
}

// A chart placed before its table is written (rows stream from the top down) names the table's
// cells on its own sheet, whatever the sheet is called.
void TestWorkbook::barChartsDrawATableOfTheirSheet()
{
    Workbook book(file(QStringLiteral("chart.xlsx")));
    book.writeText(1, 1, QStringLiteral("first sheet"));
    book.addSheet();
    book.setSheetName(QStringLiteral("Bob's hours"));
    // The chart names rows 3 to 5, with categories from column 2 and values from column 4, on the
    // current second sheet.
    Workbook::BarChart chart;
    chart.title = QStringLiteral("Hours per Customer");
    chart.valueAxis = QStringLiteral("Hours");
    chart.firstRow = 3;
    chart.lastRow = 5;
    chart.categories = 2;
    chart.values = 4;
    Workbook::BarChart none = chart;
    // A last row above the first leaves the chart no rows, and it is refused.
    none.lastRow = 2;
    QVERIFY_THROWS_EXCEPTION(Failure, book.insertBarChart(1, 6, none));
    book.insertBarChart(1, 6, chart);
    // Once a chart has been placed on the sheet, renaming the sheet throws.
    QVERIFY_THROWS_EXCEPTION(Failure, book.setSheetName(QStringLiteral("Renamed")));
    for (int row = 3; row <= 5; ++row) {
        book.writeText(row, 2, QStringLiteral("customer %1").arg(row));
        // The values are 3 × 1.5 = 4.5, 4 × 1.5 = 6 and 5 × 1.5 = 7.5, which read back as 4.5, 6
        // and 7.5.
        book.writeNumber(row, 4, row * 1.5);
    }
    book.save();

    const auto read = readWorkbook(book.path());
    // The apostrophe in the sheet name reads back intact, and the chart's ranges below resolve to
    // cells on that sheet.
    QCOMPARE(read.sheetNames(), (QStringList{"Sheet1", "Bob's hours"}));
    QVERIFY(read.sheets[0].charts.isEmpty());
    QCOMPARE(read.sheets[1].charts.size(), 1);
    const testing::ChartRead& drawn = read.sheets[1].charts.first();
    QCOMPARE(drawn.kind, QStringLiteral("barChart"));
    // In the spreadsheet XML, bar direction means horizontal bars, not columns.
    QCOMPARE(drawn.direction, QStringLiteral("bar"));
    QCOMPARE(drawn.title, chart.title);
    QCOMPARE(drawn.categories.size(), 1);
    QCOMPARE(read.range(drawn.categories.first()),
             (QStringList{"customer 3", "customer 4", "customer 5"}));
    QCOMPARE(read.range(drawn.values.first()), (QStringList{"4.5", "6", "7.5"}));
    // The chart's sheet prints whole across a landscape page; the other sheet as it always did.
    QCOMPARE(read.sheets[1].orientation, QStringLiteral("landscape"));
    QCOMPARE(read.sheets[1].pagesWide, 1);
    // An empty orientation and zero pages wide mean no page setup was written for the first sheet.
    QCOMPARE(read.sheets[0].orientation, QString());
    QCOMPARE(read.sheets[0].pagesWide, 0);
}

void TestWorkbook::aFileThatCannotBeWrittenIsReportedInWords()
{
    // The test support gives a folder under the temporary one where saving fails.
    const QString path = testing::unwritableFolder(m_dir->path()) + QStringLiteral("/report.xlsx");
    Workbook book(path);
    book.writeText(1, 1, QStringLiteral("lost?"));
    try {
        book.save();
        QFAIL("a workbook was saved where nothing can be written");
    } catch (const Failure& failure) {
        // The message names the full path followed by a colon, before the reason.
        QVERIFY2(failure.description().startsWith(
                     QStringLiteral("The workbook could not be saved as ") + path + u':'),
                 qPrintable(failure.description()));
    }
    // A failed save still counts as saved, so later writes throw rather than wait for another try.
    QVERIFY(book.isSaved());
    QVERIFY_THROWS_EXCEPTION(Failure, book.writeText(2, 1, QStringLiteral("x")));
}

void TestWorkbook::reportsGetFilesOfTheirOwnInTheDocumentsFolder()
{
    // A clock fixed at one moment, installed through the platform hooks, makes the file names
    // predictable.
    testing::SteppingClock clock(0, QDateTime(QDate(2026, 4, 1), QTime(9, 30, 15)));
    platform::setClock(&clock);
    platform::setDocumentsFolder(m_dir->path());
    // The title and both dates are joined in the order given, even when the first date is later.
    const QString description = reporting::rangeDescription(QStringLiteral("Invoicing Report"),
                                                            QDate(2026, 3, 31), QDate(2026, 3, 1));
    QCOMPARE(description, QStringLiteral("Invoicing Report 2026-03-31 to 2026-03-01"));
    // Two calls in the same second with the same description give different names: the second gets
    // (2) before the extension. Both land in a fixed subfolder of the documents folder, with the
    // time's colons written as dots.
    const QString first = reporting::newReportFile(description);
    const QString second = reporting::newReportFile(description);
    const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("Tallyroll Reports"));
    QCOMPARE(first,
             QDir(folder).filePath(QStringLiteral("Invoicing Report 2026-03-31 to 2026-03-01 made "
                                                  "2026-04-01 09.30.15.xlsx")));
    QCOMPARE(second, QDir(folder).filePath(
                         QStringLiteral("Invoicing Report 2026-03-31 to 2026-03-01 made 2026-04-01 "
                                        "09.30.15 (2).xlsx")));
    // Characters a file name cannot hold do not make a path of their own.
    const QString odd = reporting::newReportFile(QStringLiteral("../a:b*"));
    QCOMPARE(QFileInfo(odd).dir().path(), folder);
    // Slash, colon and asterisk each become a dash while dots stay, so ../a:b* gives ..-a-b-
    // inside the reports folder.
    QVERIFY(QFileInfo(odd).fileName().startsWith(QStringLiteral("..-a-b- made ")));

    // When the documents folder cannot be written, asking for a report file throws.
    platform::setDocumentsFolder(testing::unwritableFolder(m_dir->path()));
    QVERIFY_THROWS_EXCEPTION(Failure, reporting::newReportFile(description));
    // The clock is unset before the local clock it points at goes away.
    platform::setClock(nullptr);
}

void TestWorkbook::aReportNothingOpensStaysWithTheMessage()
{
    // Message boxes are recorded here instead of being shown.
    testing::MessageRecorder boxes;
    QStringList opened;
    bool opens = false;
    // The handler records every path it is asked to open and answers with opens, which the test
    // switches.
    platform::setOpenHandler([&](const QString& path) {
        opened << path;
        return opens;
    });
    const QString path = file(QStringLiteral("saved.xlsx"));
    Workbook book(path);
    book.writeText(1, 1, QStringLiteral("kept"));
    book.save();
    // When nothing opens the file, openReport returns false and shows one OK-only box without an
    // icon. The saved file stays on disk.
    QVERIFY(!reporting::openReport(path));
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral(
                 "You must have Microsoft Excel to generate reports from Tallyroll Lite")});
    QCOMPARE(boxes.shown[0].buttons, platform::Buttons::Ok);
    QCOMPARE(boxes.shown[0].icon, platform::Icon::None);
    QVERIFY(QFileInfo::exists(path));
    opens = true;
    // Once opening succeeds, no further box appears, and the handler has seen the same path twice.
    QVERIFY(reporting::openReport(path));
    QCOMPARE(opened, QStringList({path, path}));
    QCOMPARE(boxes.shown.size(), 1);
}

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
