// The timesheet on the real main window: the day view, the time entry dialog, the task timer and
// the favourites.

#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "records/gui/listFillers.h"
#include "settings/iniCode.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"
#include "timesheet/favorites.h"
#include "timesheet/gui/frmTimeSheetNew.h"
#include "timesheet/gui/taskTimer.h"
#include "timesheet/gui/timeLists.h"
#include "timesheet/gui/weekStrip.h"
#include "timesheet/timesheetCode.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

using testing::child;
using testing::ModalDriver;
using testing::TestOffice;
using testing::trigger;

namespace {

// Drives the timesheet screen of the real main window through Qt Test, checking the day list, the
// calendar marks, the week strip, the time entry dialog, the task timer, the favourites menu, the
// layout and the tab order. Before each test, init builds a fresh office database with two users
// and two projects, logs Ann in and initialises the program. cleanup releases it all again. Work
// inside the modal frmTime dialog runs in a ModalDriver callback, which is always set up before
// the key or click that opens the dialog. Questions are answered from m_boxes' queue, which must
// be filled before the action that asks, and tick() emits tmrTask's timeout directly so that each
// call counts one minute.
const QDate Today(2026, 3, 5); // a Thursday
// The refusal that newEntryNeedsEverything, timeTaskRefusals and choosingAFavouriteOpensTheDialog
// expect when the dialog's project, description or hours are not all acceptable.
const QString NotAllFilled =
    QStringLiteral("Not all fields filled in correctly, return and correct.");

// What the dialog is to hold when its button is pressed.
struct Entry
{
    int project = -1; // index in the project combo; -1 leaves it as it is
    // Always written into the dialog, so an empty string clears the box rather than leaving it
    // alone.
    QString description;
    // Kept as typed text so that input in the locale's format ("2,5") and input that is not a
    // number ("two", "") can reach the dialog.
    QString hours;
};

// Puts an Entry into a frmTime dialog. Description and hours are always overwritten; the project
// combo is only touched for a non-negative index, so -1 keeps whatever project the dialog opened
// with, such as one chosen by a favourite.
void fill(QWidget* dialog, const Entry& entry)
{
    // With index 0 this selects Alpha and with index 1 Beta, following the order noted on m_alpha
    // and m_beta.
    if (entry.project >= 0)
        child<QComboBox>(dialog, "cboProject")->setCurrentIndex(entry.project);
    child<QPlainTextEdit>(dialog, "txtDescription")->setPlainText(entry.description);
    child<QLineEdit>(dialog, "txtTime")->setText(entry.hours);
}

// Walks the tab chain from `from` and returns the first of `listed` it reaches.
QString nextListed(QWidget* from, const QStringList& listed)
{
    // Walks forward from the widget after `from` and stops on null or on coming back round to
    // `from`, so the chain is walked at most once. Widgets that are not listed, or that cannot
    // take Tab, are stepped over, so unnamed inner widgets between two listed controls do not
    // change the answer.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (listed.contains(w->objectName()) && (w->focusPolicy() & Qt::TabFocus))
            return w->objectName();
    // Reached when no listed control follows; the empty name then makes the QCOMPARE in
    // checkKeyboardAndNames fail, with the expected name in its message.
    return QString();
}

// Checks that the controls take the Tab key in this order and that each has a name a screen
// reader can say: its own, its label's (buddy) or its caption.
void checkKeyboardAndNames(QWidget* window, const QStringList& order)
{
    // Maps each label's buddy to the label's text, so a control named only by its label counts as
    // named. If two labels share a buddy, the later label's text wins, which does not matter
    // because only the key's presence is used.
    QHash<QWidget*, QString> buddies;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy())
            buddies.insert(label->buddy(), label->text());
    // The QVERIFY2 and QCOMPARE below leave only this helper when they fail; the calling test
    // records the failure and goes on.
    for (int i = 0; i < order.size(); ++i) {
        auto* control = child<QWidget>(window, order[i]);
        // Checked for each listed control, because a control without TabFocus would be skipped by
        // nextListed and the order check would then quietly look past it.
        QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(order[i]));
        const auto* button = qobject_cast<QAbstractButton*>(control);
        // A button's caption counts as its name, so a push button that has text needs no
        // accessibleName or label.
        const bool named = !control->accessibleName().isEmpty() || buddies.contains(control) ||
                           (button && !button->text().isEmpty());
        QVERIFY2(named, qPrintable(order[i] + " has no name"));
        // Only each control's successor is compared; the wrap from the last control back to the
        // first is not checked.
        if (i + 1 < order.size())
            QCOMPARE(nextListed(control, order), order[i + 1]);
    }
}

} // namespace

// One Qt Test object. Each private slot is a test, and a slot ending in _data supplies the rows
// for the test of the same name. init and cleanup run around every test and row, so no database,
// window or setting is carried from one test to the next.
class TestTimesheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    // Records every message box with its text, title and buttons in `shown`, and answers questions
    // from the `answers` queue. texts() gives the texts of the boxes shown so far, so tests clear
    // `shown` before the step whose message they want to check alone.
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Only endingWhileTimingStopsTheRealTimer reads it: after exitApplication, its takeEnds() must
    // be 1.
    std::unique_ptr<testing::FailureWatch> m_watch;
    // Installed by init through platform::setClock; it starts at 09:30 on Today, so Today is also
    // the program's today.
    testing::SteppingClock m_clock{500, QDateTime(Today, QTime(9, 30))};
    // Filled by init; these identifiers stay 0 when the engine is unavailable.
    qint32 m_ann = 0; // logged in
    qint32 m_bob = 0;
    qint32 m_alpha = 0; // "P-100 Alpha", first in the project combo
    qint32 m_beta = 0;  // "P-200 Beta", second

    // Only valid between globalCode::initialise in init and releaseProgram in cleanup.
    frmMDIMain& main() { return *globalCode::mainWindow(); }
    // Null when the timesheet is not open: qobject_cast of a null pointer is null, and
    // ticksReachTheRowWhateverIsShown waits for exactly that after Exit.
    frmTimeSheetNew* screen()
    {
        return qobject_cast<frmTimeSheetNew*>(main().openedScreen("timeSheet"));
    }
    // These helpers look their widget up again on each call, so they follow the new screen after
    // it has been closed and reopened.
    QTreeWidget* list() { return child<QTreeWidget>(screen(), "lvwTimes"); }
    QCalendarWidget* calendar() { return child<QCalendarWidget>(screen(), "mvwMain"); }
    QString label(const char* name) { return child<QLabel>(screen(), name)->text(); }

    // The QVERIFY returns only from this helper, so a test whose screen failed to open fails at
    // its next use of screen().
    void openTimesheet()
    {
        main().doNavigation("timeSheet");
        QVERIFY(screen());
    }

    // The list's rows as "project|description|hours".
    QStringList rows()
    {
        // Reads the top-level items in the list's current order, so after a header click the rows
        // come back sorted.
        QStringList shown;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list()->topLevelItem(i);
            // An entry whose project is not found gives an empty first field, as in
            // "|orphan|2.00".
            shown << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
        }
        return shown;
    }

    void pick(qint32 id)
    {
        // List items are keyed "Item_<id>" by the screen; dayShowsItsEntriesAndTotal checks the
        // same keys.
        QTreeWidgetItem* item =
            globalCode::findItemByKey(list(), QStringLiteral("Item_%1").arg(id));
        QVERIFY2(item, "the entry is listed");
        list()->setCurrentItem(item);
        // Emitting itemClicked stands for the user's click, so the screen's click handling runs
        // without a mouse position; the check after it makes sure that the entry was loaded into
        // state().timEdit.
        emit list()->itemClicked(item, 0);
        QCOMPARE(state().timEdit.lngID, id);
    }

    // setSelectedDate emits selectionChanged only when the date changes; state().datShownDate
    // follows it, as newEntryIsWrittenOnTheShownDay checks.
    void showDay(const QDate& day) { calendar()->setSelectedDate(day); }

    bool bold(const QDate& day)
    {
        // A day that has no text format has the default weight, so it reads as not bold.
        return calendar()->dateTextFormat(day).fontWeight() == QFont::Bold;
    }

    WeekStrip* strip() { return child<WeekStrip>(screen(), "weekStrip"); }
    // The strip's buttons as "caption|hours", the shown one (pressed and bold) in brackets.
    QStringList stripDays()
    {
        // Builds one string per button, so a single QCOMPARE shows every caption, every total and
        // the highlight together.
        QStringList days;
        for (int i = 0; i < WeekStrip::Days; ++i) {
            const QPushButton* button = strip()->dayButton(i);
            // The button's caption is the day over its hours on two lines; joining them with '|'
            // gives "Thu 5 Mar|2 hrs".
            QString text = button->text().replace('\n', '|');
            // Brackets only when the button is both checked and bold. One of the two without the
            // other is marked with '?' so that a half-drawn highlight fails the comparison.
            if (button->isChecked() && button->font().bold())
                text = '[' + text + ']';
            else if (button->isChecked() || button->font().bold())
                text = '?' + text; // half highlighted
            days << text;
        }
        return days;
    }

    // The tool tip the calendar's grid shows over a day of its page.
    QString calendarToolTip(const QDate& day)
    {
        // The calendar's grid is its internal QTableView; "no view" makes any comparison fail with
        // a readable value.
        auto* view = calendar()->findChild<QTableView*>();
        if (!view)
            return "no view";
        // The page's first cell date comes from timesheetCode. The cell index counts from it row
        // by row, so a day 10 cells later lands in row 10 / 7 + 1 = 2 and column 10 % 7 = 3.
        const QDate first = timesheetCode::firstShownDay(
            calendar()->yearShown(), calendar()->monthShown(), calendar()->firstDayOfWeek());
        const qint64 cell = first.daysTo(day);
        // Row 0 holds the week days' names.
        const QRect rect = view->visualRect(view->model()->index(int(cell / 7) + 1, int(cell % 7)));
        // A ToolTip help event at the cell's centre, with the global position mapped from the
        // viewport, as a hovering mouse would send.
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        view->viewport()->mapToGlobal(rect.center()));
        // Any earlier tip is hidden first, so isVisible afterwards reflects only this event.
        QToolTip::hideText();
        QApplication::sendEvent(view->viewport(), &help);
        // Empty when no tip appears, which never matches the "No time recorded" text the missing
        // days expect.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    double storedHours(qint32 id)
    {
        return m_office->scalar("SELECT \"dblHours\" FROM \"Times\" WHERE \"lngID\" = ?", {id})
            .toDouble();
    }
    int timesCount() { return m_office->scalar("SELECT count(*) FROM \"Times\"").toInt(); }

    // One tick of tmrTask, through its connection as the timer gives it.
    void tick(int times = 1)
    {
        // Invoking the signal by name emits timeout at once, on this thread, and runs the screen's
        // connected handler now, without waiting for the real interval or changing whether the
        // timer is active. Thirty calls therefore count 30 minutes, which the tests see as 0.50
        // hours.
        for (int i = 0; i < times; ++i)
            QVERIFY(QMetaObject::invokeMethod(main().tmrTask(), "timeout", Qt::DirectConnection));
    }

    // Presses a key on the time list, as the screen sees it.
    void press(Qt::Key key) { QTest::keyClick(list(), key); }

    // Opens the time entry dialog with F3 and presses `button` on the entry; returns whether the
    // dialog was still open afterwards (then it is cancelled).
    bool addThroughDialog(const Entry& entry, const char* button = "btnOK")
    {
        // The callback below runs while the modal dialog is open and must close it; stayedOpen
        // records whether `button` was refused.
        bool stayedOpen = false;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            fill(w, entry);
            child<QPushButton>(w, button)->click();
            // Still visible after the button means its checks refused the entry.
            stayedOpen = w->isVisible();
            if (stayedOpen) {
                // Valid hours go in before Cancel, because a refused hours box keeps the focus
                // (see hoursAreCheckedOnLeavingTheBox) and the dialog must be able to close.
                child<QLineEdit>(w, "txtTime")->setText("1");
                child<QPushButton>(w, "btnCancel")->click();
            }
        });
        // F3 on the list opens a new, empty entry; the driver must already exist, because the
        // dialog is handled only through its callback.
        press(Qt::Key_F3);
        // qFail records the failure, and the helper still returns, with false.
        if (!dialog.acted())
            QTest::qFail("the time entry dialog did not open", __FILE__, __LINE__);
        return stayedOpen;
    }

    // Starts timing a new entry of Alpha with 0 hours; returns its identifier.
    qint32 timeNewEntry(const QString& description = "Timed work")
    {
        // Success is judged by exactly one more row in Times, because btnTimeTask saves the entry
        // before timing it.
        const int before = timesCount();
        // Index 0 is Alpha. Zero hours are accepted here, since timing starts the count from
        // nothing.
        addThroughDialog({0, description, "0"}, "btnTimeTask");
        if (timesCount() != before + 1)
            return 0;
        // The newest identifier is taken as the new row's, because ids grow as rows are added.
        return m_office->scalar("SELECT max(\"lngID\") FROM \"Times\"").toInt();
    }

private slots:
    // Each test gets a new database, message recorder and failure watch before the program is
    // initialised on them.
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        platform::setClock(&m_clock);
        // The C locale makes formats such as "1.75 hrs" and "Thu 5 Mar" fixed. The tests that need
        // German or US English set their own locale.
        QLocale::setDefault(QLocale::c());
        // Without the engine no users, projects or main window are made.
        // firstShownDayFollowsTheCalendar needs none of them and has no TR_REQUIRE_ENGINE.
        if (!testing::engineAvailable())
            return;
        m_ann = m_office->insertUser("Ann", "Smith", "AS", 1);
        m_bob = m_office->insertUser("Bob", "Adams", "BA", 1);
        m_alpha = m_office->insertProject("P-100", "Alpha");
        m_beta = m_office->insertProject("P-200", "Beta");
        // Ann's login row exists before initialise runs, and loadUser then makes her the current
        // user whose entries the screen lists.
        m_office->insertLogin(m_ann);
        globalCode::initialise();
        state().usrCurrent.loadUser(m_ann);
        main().enableToolBar();
    }

    // The task timer is stopped while the main window still exists, and only then is the program
    // released. The guard covers runs in which init stopped before initialise.
    void cleanup()
    {
        if (globalCode::mainWindow())
            main().tmrTask()->stop();
        globalCode::releaseProgram();
        // The helpers are dropped in the reverse order of their creation, the database last.
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        // Undoes the German or US English default set by decimalCommaOfTheSystem and
        // weekStripShowsTheUsersWeek.
        QLocale::setDefault(QLocale::c());
        testing::resetHooks();
    }

    // ---- the day view ---------------------------------------------------------------------------

    void dayShowsItsEntriesAndTotal_data()
    {
        // Each row gives Ann's hours for Today, the cells the list must show, and the day's total
        // label.
        QTest::addColumn<QList<double>>("hours");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("total");
        // Cells always show two decimals, while the total uses only as many as it needs: 1.5 +
        // 0.25 gives "1.75 hrs", and 7.5 + 0.5 gives "8 hrs".
        QTest::newRow("1.5 and 0.25")
            << QList<double>{1.5, 0.25} << QStringList{"1.50", "0.25"} << "1.75 hrs";
        QTest::newRow("empty day") << QList<double>{} << QStringList{} << "0 hrs";
        QTest::newRow("whole total")
            << QList<double>{7.5, 0.5} << QStringList{"7.50", "0.50"} << "8 hrs";
        // The total adds what the list shows, not the stored single-precision hours.
        QTest::newRow("shown, not stored")
            << QList<double>{0.1, 0.1, 0.1} << QStringList{"0.10", "0.10", "0.10"} << "0.3 hrs";
        // Each 1.006 is shown as 1.01, and the total adds the shown cells: 2.02, not the 2.01 that
        // 2.012 would round to.
        QTest::newRow("rounded cells")
            << QList<double>{1.006, 1.006} << QStringList{"1.01", "1.01"} << "2.02 hrs";
    }
    void dayShowsItsEntriesAndTotal()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QList<double>, hours);
        QFETCH(QStringList, shown);
        QFETCH(QString, total);
        QStringList expected;
        QStringList keys;
        // Rows are inserted in order, so the list must keep that order and key each item
        // "Item_<id>" with the id the insert returned.
        for (int i = 0; i < hours.size(); ++i) {
            const QString what = QStringLiteral("job %1").arg(i);
            keys << QStringLiteral("Item_%1").arg(
                m_office->insertTime(m_alpha, m_ann, Today, hours[i], false, what));
            expected << "P-100 Alpha|" + what + '|' + shown[i];
        }
        m_office->insertTime(m_beta, m_bob, Today, 3, false, "Bob's"); // not Ann's
        m_office->insertTime(m_beta, m_ann, Today.addDays(1), 3);      // not today
        openTimesheet();
        // Only Ann's entries for Today appear; the two rows added just above, Bob's and the next
        // day's, are left out.
        QCOMPARE(rows(), expected);
        QStringList listedKeys;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            listedKeys << globalCode::itemKey(list()->topLevelItem(i));
        QCOMPARE(listedKeys, keys);
        QCOMPARE(label("lblTimeTotal"), total);
        // In the C locale dayName(4) is Thursday, so the frame's title is the day's name followed
        // by its short date.
        QCOMPARE(child<QGroupBox>(screen(), "fraTimesheet")->title(),
                 QLocale().dayName(4) + ' ' + QLocale().toString(Today, QLocale::ShortFormat));
        QCOMPARE(state().datShownDate, Today);
        // Today is bold only when Ann has an entry on it; the empty day stays plain.
        QCOMPARE(bold(Today), !hours.isEmpty());
    }

    void entryOfADeletedProjectHasNoProject()
    {
        TR_REQUIRE_ENGINE();
        // Project 9999 is never inserted, so the entry points at no project.
        m_office->insertTime(9999, m_ann, Today, 2, false, "orphan");
        openTimesheet();
        QCOMPARE(rows(), QStringList{"|orphan|2.00"});
    }

    // The calendar marks every shown day with an entry of the logged-in user, and no other: the
    // same answer as asking day by day.
    void boldDaysAreTheUsersDays()
    {
        TR_REQUIRE_ENGINE();
        // The days fall on March's page (23 February as a leading day, 5 and 31 March) and on
        // April's page (5 and 20 April), so both pages have marks to check.
        const QList<QDate> annsDays{QDate(2026, 2, 23), Today, QDate(2026, 3, 31),
                                    QDate(2026, 4, 5), QDate(2026, 4, 20)};
        for (const QDate& day : annsDays)
            m_office->insertTime(m_alpha, m_ann, day, 1);
        m_office->insertTime(m_alpha, m_bob, QDate(2026, 3, 10), 1); // Bob's only
        openTimesheet();
        // Compares every one of the page's ShownDays cells with a database count of Ann's rows for
        // that date, so a mark on a wrong day fails as surely as a missing one.
        const auto checkPage = [this] {
            const QDate first = timesheetCode::firstShownDay(
                calendar()->yearShown(), calendar()->monthShown(), calendar()->firstDayOfWeek());
            for (int i = 0; i < timesheetCode::ShownDays; ++i) {
                const QDate day = first.addDays(i);
                const bool has =
                    m_office
                        ->scalar("SELECT count(*) FROM \"Times\" WHERE \"lngUserID\" = ? AND "
                                 "\"datDate\" = ?",
                                 {m_ann, day})
                        .toInt() > 0;
                QVERIFY2(bold(day) == has, qPrintable(day.toString(Qt::ISODate)));
            }
        };
        checkPage();
        // 23 February is bold as a leading day of March's page; 10 March holds only Bob's entry
        // and stays plain.
        QVERIFY(bold(QDate(2026, 2, 23)) && !bold(QDate(2026, 3, 10)));
        // Turning the page must recompute the marks for April's cells.
        calendar()->setCurrentPage(2026, 4);
        checkPage();
        QVERIFY(bold(QDate(2026, 4, 20)));
    }

    void firstShownDayFollowsTheCalendar_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstDayOfWeek");
        // Twenty-four rows: every month of 2026, each with Monday and with Sunday as the first day
        // of the week.
        for (int month = 1; month <= 12; ++month)
            for (int first : {int(Qt::Monday), int(Qt::Sunday)})
                QTest::addRow("2026-%02d from day %d", month, first) << month << first;
    }
    void firstShownDayFollowsTheCalendar()
    {
        QFETCH(int, month);
        QFETCH(int, firstDayOfWeek);
        // The calendar's own first cell: the date of its first row and column.
        QCalendarWidget calendar;
        // Without the week-number column, column 0 of the grid is the first day column.
        calendar.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar.setFirstDayOfWeek(Qt::DayOfWeek(firstDayOfWeek));
        calendar.setCurrentPage(2026, month);
        auto* view = calendar.findChild<QAbstractItemView*>();
        QVERIFY(view);
        const QDate first = timesheetCode::firstShownDay(2026, month, firstDayOfWeek);
        // Row 0 is the header of week days; the first row of days is row 1.
        const int day = view->model()->data(view->model()->index(1, 0)).toInt();
        QCOMPARE(first.day(), day);
        QCOMPARE(first.dayOfWeek(), firstDayOfWeek);
    }

    void boldDaysFollowAddAndDelete()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        QVERIFY(!bold(Today));
        // Index 3 is Thursday in the Monday-first C locale; the shown day is bracketed even before
        // it has hours.
        QCOMPARE(stripDays().at(3), QStringLiteral("[Thu 5 Mar|0 hrs]"));
        QVERIFY(!addThroughDialog({0, "New work", "2"}));
        QVERIFY(bold(Today));
        QCOMPARE(stripDays().at(3), QStringLiteral("[Thu 5 Mar|2 hrs]"));
        QCOMPARE(label("lblWeekTotal"), QStringLiteral("2 hrs"));
        const qint32 id = m_office->scalar("SELECT max(\"lngID\") FROM \"Times\"").toInt();
        pick(id);
        // The answer is queued before Delete, because the delete question is asked during the key
        // press.
        m_boxes->answers.enqueue(platform::Answer::Yes);
        press(Qt::Key_Delete);
        QCOMPARE(timesCount(), 0);
        QVERIFY(!bold(Today));
        QCOMPARE(stripDays().at(3), QStringLiteral("[Thu 5 Mar|0 hrs]"));
        QCOMPARE(label("lblWeekTotal"), QStringLiteral("0 hrs"));
    }

    // An entry added while another day is selected must be dated with that day, not with Today.
    void newEntryIsWrittenOnTheShownDay()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        const QDate shown(2026, 2, 27);
        showDay(shown);
        QCOMPARE(state().datShownDate, shown);
        // Index 1 selects Beta, so the saved row's project must be m_beta.
        QVERIFY(!addThroughDialog({1, "Written back", "2.5"}));
        QCOMPARE(m_office->scalar("SELECT \"datDate\" FROM \"Times\"").toDate(), shown);
        QCOMPARE(m_office->scalar("SELECT \"lngUserID\" FROM \"Times\"").toInt(), m_ann);
        QCOMPARE(m_office->scalar("SELECT \"lngProjectID\" FROM \"Times\"").toInt(), m_beta);
        QCOMPARE(rows(), QStringList{"P-200 Beta|Written back|2.50"});
        // After the save the screen leaves edit state and clears the loaded entry.
        QCOMPARE(state().intEditMode, qint16(0));
        QCOMPARE(state().timEdit.lngID, 0);
        QVERIFY(bold(shown));
    }

    void refusedEditsCanStillBeDeleted_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("invoiced") << false
                                  << "You cannot edit this time as it has been marked as invoiced.";
        // The two refusals are kept as the program words them, double space included.
        QTest::newRow("timed") << true
                               << "You cannot edit this time as it is currently being timed.  "
                                  "Please stop the timer before editing it";
    }
    void refusedEditsCanStillBeDeleted()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, timed);
        QFETCH(QString, refusal);
        // The fifth argument marks the row invoiced, so the "invoiced" row is invoiced, and the
        // "timed" row is not invoiced but is made the timed entry.
        const qint32 id = m_office->insertTime(m_alpha, m_ann, Today, 2, !timed, "locked");
        openTimesheet();
        if (timed)
            state().timTimed.loadTime(id);
        pick(id);
        // The callback does nothing; acted() staying false shows that the refusal came before any
        // dialog opened.
        ModalDriver dialog("frmTime", [](QWidget*) {});
        press(Qt::Key_Return);
        QVERIFY(!dialog.acted());
        QCOMPARE(m_boxes->texts(), QStringList{refusal});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Cannot Edit Time"));

        // The refusal is cleared so that texts() then holds only the delete question.
        m_boxes->shown.clear();
        m_boxes->answers.enqueue(platform::Answer::Yes);
        // Delete through the main menu works on the same entry that editing refused.
        trigger(main().menuItem("mnuDeleteTime"));
        QCOMPARE(m_boxes->texts(), QStringList{"Are you sure you want to delete this entry?"});
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(timesCount(), 0);
        QCOMPARE(rows(), QStringList{});
        QCOMPARE(state().timEdit.lngID, 0);
        QCOMPARE(state().intEditMode, qint16(0));
    }

    // With no entry picked, Return and Delete on the list and both tool buttons must open no
    // dialog and show no message.
    void nothingPickedDoesNothing()
    {
        TR_REQUIRE_ENGINE();
        const qint32 id = m_office->insertTime(m_alpha, m_ann, Today, 2, false, "kept");
        openTimesheet();
        ModalDriver dialog("frmTime", [](QWidget*) {});
        press(Qt::Key_Return);
        press(Qt::Key_Delete);
        child<QToolButton>(screen(), "btnEditTime")->click();
        child<QToolButton>(screen(), "btnDeleteTime")->click();
        QVERIFY(!dialog.acted());
        QVERIFY(m_boxes->shown.isEmpty());
        // Picked, and No to the question: the entry stays.
        pick(id);
        // No to the delete question leaves the row in place.
        m_boxes->answers.enqueue(platform::Answer::No);
        press(Qt::Key_Delete);
        QCOMPARE(timesCount(), 1);
    }

    void headerClicksSortTheList()
    {
        TR_REQUIRE_ENGINE();
        m_office->insertTime(m_beta, m_ann, Today, 10, false, "b");
        m_office->insertTime(m_alpha, m_ann, Today, 9.5, false, "c");
        m_office->insertTime(m_alpha, m_ann, Today, 2, false, "a");
        openTimesheet();
        const auto column = [this](int c) {
            QStringList cells;
            for (int i = 0; i < list()->topLevelItemCount(); ++i)
                cells << list()->topLevelItem(i)->text(c);
            return cells;
        };
        // Rows start in the order they were inserted.
        QCOMPARE(column(1), (QStringList{"b", "c", "a"})); // as entered
        QHeaderView* header = list()->header();
        const auto click = [header](int section) { emit header->sectionClicked(section); };
        // The hours column sorts by number: ascending gives 2.00, 9.50, 10.00, where a text sort
        // would put "10.00" first. A second click reverses the order.
        click(2);
        QCOMPARE(column(2), (QStringList{"2.00", "9.50", "10.00"}));
        click(2);
        QCOMPARE(column(2), (QStringList{"10.00", "9.50", "2.00"}));
        // Another column sorts ascending on its first click.
        click(1);
        QCOMPARE(column(1), (QStringList{"a", "b", "c"}));
    }

    // ---- the week at a glance and the missing days ---------------------------------------------

    void weekStripShowsTheUsersWeek_data()
    {
        // The default locale sets the strip's first day and its captions; each row gives the seven
        // expected buttons and the week's total.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("total");
        // Ann: Sunday 1 March 3, Monday 2 1.5 + 0.25, Thursday 5 2, Sunday 8 1, Monday 9 5.
        QTest::newRow("Monday first")
            << QLocale::c()
            << QStringList{"Mon 2 Mar|1.75 hrs", "Tue 3 Mar|0 hrs", "Wed 4 Mar|0 hrs",
                           "[Thu 5 Mar|2 hrs]",  "Fri 6 Mar|0 hrs", "Sat 7 Mar|0 hrs",
                           "Sun 8 Mar|1 hrs"}
            << "4.75 hrs";
        // US English starts on Sunday: Sunday 1 to Saturday 7 March holds 3 + 1.75 + 2 = 6.75,
        // with month/day captions.
        QTest::newRow("Sunday first")
            << QLocale(QLocale::English, QLocale::UnitedStates)
            << QStringList{"Sun 3/1|3 hrs",   "Mon 3/2|1.75 hrs", "Tue 3/3|0 hrs", "Wed 3/4|0 hrs",
                           "[Thu 3/5|2 hrs]", "Fri 3/6|0 hrs",    "Sat 3/7|0 hrs"}
            << "6.75 hrs";
    }
    void weekStripShowsTheUsersWeek()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QLocale, locale);
        QFETCH(QStringList, days);
        QFETCH(QString, total);
        // Set before the screen opens so that the strip and the calendar are built in this locale;
        // cleanup restores the C locale.
        QLocale::setDefault(locale);
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 3, 1), 3);
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 3, 2), 1.5);
        m_office->insertTime(m_beta, m_ann, QDate(2026, 3, 2), 0.25);
        m_office->insertTime(m_alpha, m_ann, Today, 2);
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 3, 8), 1);
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 3, 9), 5); // the next week
        m_office->insertTime(m_alpha, m_bob, QDate(2026, 3, 3), 4); // Bob's
        m_office->insertTime(m_alpha, m_bob, Today, 4);             // Bob's
        openTimesheet();
        QCOMPARE(stripDays(), days);
        QCOMPARE(label("lblWeekTotal"), total);
        // A screen reader hears the whole day and its hours.
        QCOMPARE(strip()->dayButton(days.indexOf(QRegularExpression("^\\[.*")))->accessibleName(),
                 timesheetCode::dayCaption(Today) + ", 2 hrs");
    }

    void weekStripClickShowsTheDay()
    {
        TR_REQUIRE_ENGINE();
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 3, 2), 1.5, false, "Monday's");
        m_office->insertTime(m_alpha, m_ann, Today, 2, false, "Thursday's");
        openTimesheet();
        // Button 0 is Monday 2 March in the C locale; clicking it selects that day in the calendar
        // and lists its entries.
        strip()->dayButton(0)->click();
        QCOMPARE(calendar()->selectedDate(), QDate(2026, 3, 2));
        QCOMPARE(state().datShownDate, QDate(2026, 3, 2));
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Monday's|1.50"});
        QCOMPARE(child<QGroupBox>(screen(), "fraTimesheet")->title(),
                 timesheetCode::dayCaption(QDate(2026, 3, 2)));
        // The strip stays on the same week, and only the highlight moves from Thursday to Monday.
        QCOMPARE(stripDays().mid(0, 4), (QStringList{"[Mon 2 Mar|1.5 hrs]", "Tue 3 Mar|0 hrs",
                                                     "Wed 4 Mar|0 hrs", "Thu 5 Mar|2 hrs"}));
        // The shown day clicked again stays shown and highlighted.
        strip()->dayButton(0)->click();
        QCOMPARE(stripDays().at(0), QStringLiteral("[Mon 2 Mar|1.5 hrs]"));
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Monday's|1.50"});
        // A day of another week from the calendar moves the strip there.
        showDay(QDate(2026, 3, 10));
        QCOMPARE(stripDays().at(1), QStringLiteral("[Tue 10 Mar|0 hrs]"));
        QCOMPARE(label("lblWeekTotal"), QStringLiteral("0 hrs"));
    }

    void missingDaysArePastEmptyWorkingDays_data()
    {
        // A missing day is marked underlined, in a fixed colour and with its own tool tip; each
        // row says whether the day on that page must be marked.
        QTest::addColumn<int>("month"); // the calendar's page in 2026
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("missing");
        // Ann's first entry is on Wednesday 25 February; today is Thursday 5 March.
        QTest::newRow("past empty weekday") << 3 << QDate(2026, 3, 3) << true;
        QTest::newRow("only another user's entry") << 3 << QDate(2026, 3, 4) << true;
        QTest::newRow("today") << 3 << Today << false;
        QTest::newRow("future") << 3 << QDate(2026, 3, 6) << false;
        QTest::newRow("with an entry") << 3 << QDate(2026, 3, 2) << false;
        QTest::newRow("weekend") << 3 << QDate(2026, 3, 1) << false;
        // 25 February holds the first entry, so it is not missing; the day after is missing, and
        // the day before never counts.
        QTest::newRow("the first entry's day") << 2 << QDate(2026, 2, 25) << false;
        // Bob's entry of 20 February does not move Ann's start, so 24 February stays unmarked.
        QTest::newRow("after the first entry") << 2 << QDate(2026, 2, 26) << true;
        QTest::newRow("before the first entry") << 2 << QDate(2026, 2, 24) << false;
        // 26 February is missing on February's page, but as a leading day on March's page it is
        // not marked.
        QTest::newRow("another month's day on the page") << 3 << QDate(2026, 2, 26) << false;
    }
    void missingDaysArePastEmptyWorkingDays()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, month);
        QFETCH(QDate, day);
        QFETCH(bool, missing);
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 2, 25), 1);
        m_office->insertTime(m_alpha, m_ann, QDate(2026, 3, 2), 1);
        m_office->insertTime(m_alpha, m_bob, QDate(2026, 3, 4), 1);
        m_office->insertTime(m_alpha, m_bob, QDate(2026, 2, 20), 1); // Bob starts earlier
        openTimesheet();
        // The page is chosen before the format is read, because marks are only set for the page's
        // own month.
        calendar()->setCurrentPage(2026, month);
        const QTextCharFormat format = calendar()->dateTextFormat(day);
        // The underline and the colour go together; any day that is not missing keeps neither.
        QCOMPARE(format.fontUnderline(), missing);
        QCOMPARE(format.foreground().color() == QColor(0xA8, 0x4A, 0x00), missing);
        // A missing day's tip replaces the calendar's own; every other day keeps the calendar's
        // tool tip.
        QCOMPARE(calendarToolTip(day),
                 missing ? QStringLiteral("No time recorded") : calendar()->toolTip());
        // The bold days stay as they are.
        QCOMPARE(bold(QDate(2026, month, month == 3 ? 2 : 25)), true);
    }

    // A user without any entry has no missing days: the days before the first entry never count.
    void noEntriesNoMissingDays()
    {
        TR_REQUIRE_ENGINE();
        // Only Bob has an entry, so Ann has no first entry and none of her past days is
        // underlined.
        m_office->insertTime(m_alpha, m_bob, QDate(2026, 2, 2), 1);
        openTimesheet();
        for (QDate day(2026, 3, 1); day < Today; day = day.addDays(1))
            QVERIFY2(!calendar()->dateTextFormat(day).fontUnderline(),
                     qPrintable(day.toString(Qt::ISODate)));
    }

    // ---- the time entry dialog
    // -------------------------------------------------------------------

    void hoursAreCheckedOnLeavingTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        // A row is checked either by moving the focus to the description box or by pressing OK.
        QTest::addColumn<bool>("byFocus"); // leaving for the description box, or pressing OK
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("stored");
        const QString range = "Time must be between 0 and 24 hours";
        const QString none = "You must include time for each timesheet entry";
        // Each of the five inputs is tried both ways: 24 is the largest accepted value, 24.5 and
        // -1 are out of range, and letters or nothing count as no time.
        for (bool byFocus : {false, true}) {
            const char* how = byFocus ? "leaving" : "OK";
            QTest::addRow("24, %s", how) << "24" << byFocus << QString() << 24.0;
            QTest::addRow("24.5, %s", how) << "24.5" << byFocus << range << 0.0;
            QTest::addRow("-1, %s", how) << "-1" << byFocus << range << 0.0;
            QTest::addRow("letters, %s", how) << "two" << byFocus << none << 0.0;
            QTest::addRow("empty, %s", how) << "" << byFocus << none << 0.0;
        }
        // Input is kept to two decimals, so 1.234 is saved as 1.23.
        QTest::newRow("two decimals kept") << "1.234" << false << QString() << 1.23;
        // Zero passes the check made on leaving the box; saving zero with OK is refused, as
        // newEntryNeedsEverything shows.
        QTest::newRow("0 passes the box") << "0" << true << QString() << 0.0;
    }
    void hoursAreCheckedOnLeavingTheBox()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        QFETCH(bool, byFocus);
        QFETCH(QString, refusal);
        QFETCH(double, stored);
        openTimesheet();
        bool focusKept = false;
        bool stayedOpen = false;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            fill(w, {0, "Checked", typed});
            auto* hours = child<QLineEdit>(w, "txtTime");
            // The window must be active for setFocus to move the focus and send the focus-out
            // event that runs the hours check.
            if (byFocus) {
                w->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(w));
                hours->setFocus();
                QVERIFY(hours->hasFocus());
                // Leaving the hours box checks them, after which the entry's hours hold the
                // accepted value, or 0 after a refusal. The QCOMPARE returns only from the
                // callback.
                child<QPlainTextEdit>(w, "txtDescription")->setFocus();
                QCOMPARE(state().timEdit.dblHours, float(stored));
            } else {
                child<QPushButton>(w, "btnOK")->click();
            }
            stayedOpen = w->isVisible();
            // A refused value keeps the focus in the hours box.
            focusKept = w->focusWidget() == hours;
            if (stayedOpen) {
                hours->setText("1");
                child<QPushButton>(w, "btnCancel")->click();
            }
        });
        press(Qt::Key_F3);
        QVERIFY(dialog.acted());
        // Only the OK path saves; a row checked by leaving is cancelled afterwards, so only OK
        // rows compare the stored hours.
        if (refusal.isEmpty()) {
            QVERIFY(m_boxes->shown.isEmpty() || byFocus);
            if (!byFocus) {
                QVERIFY(!stayedOpen);
                QCOMPARE(
                    storedHours(m_office->scalar("SELECT max(\"lngID\") FROM \"Times\"").toInt()),
                    double(float(stored)));
            }
            return;
        }
        QCOMPARE(m_boxes->texts(), QStringList{refusal});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("TallyrollLite"));
        QVERIFY(stayedOpen);
        QVERIFY(focusKept);
        // A refusal writes nothing.
        QCOMPARE(timesCount(), 0);
    }

    void newEntryNeedsEverything_data()
    {
        QTest::addColumn<int>("project");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("hours");
        // Each row leaves out one requirement: no hours ("0.0"), no project (-1 keeps the combo as
        // it opens, with nothing chosen), or no description.
        QTest::newRow("0 hours") << 0 << "Work"
                                 << "0.0";
        QTest::newRow("no project") << -1 << "Work"
                                    << "2";
        QTest::newRow("no description") << 0 << ""
                                        << "2";
    }
    void newEntryNeedsEverything()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, project);
        QFETCH(QString, description);
        QFETCH(QString, hours);
        openTimesheet();
        QString keptDescription;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            fill(w, {project, description, hours});
            child<QPushButton>(w, "btnOK")->click();
            // After the refusal the dialog stays open and keeps what was typed; the check below
            // confirms the description.
            QVERIFY(w->isVisible());
            keptDescription = child<QPlainTextEdit>(w, "txtDescription")->toPlainText();
            child<QLineEdit>(w, "txtTime")->setText("1");
            child<QPushButton>(w, "btnCancel")->click();
        });
        press(Qt::Key_F3);
        QVERIFY(dialog.acted());
        QCOMPARE(m_boxes->texts(), QStringList{NotAllFilled});
        QCOMPARE(keptDescription, description);
        QCOMPARE(timesCount(), 0);
    }

    void dialogShowsTheEntry_data()
    {
        // The hours box shows at least one decimal: 7 as "7.0", while 7.25 keeps both of its
        // decimals.
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7") << 7.0 << "7.0";
        QTest::newRow("7.25") << 7.25 << "7.25";
        QTest::newRow("0.5") << 0.5 << "0.5";
        QTest::newRow("0.1") << 0.1 << "0.1";
    }
    void dialogShowsTheEntry()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(double, hours);
        QFETCH(QString, shown);
        const qint32 id = m_office->insertTime(m_beta, m_ann, Today, hours, false, "Shown");
        openTimesheet();
        pick(id);
        QString project, description, time, title;
        bool closeBox = true;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            project = child<QComboBox>(w, "cboProject")->currentText();
            description = child<QPlainTextEdit>(w, "txtDescription")->toPlainText();
            time = child<QLineEdit>(w, "txtTime")->text();
            title = w->windowTitle();
            // The dialog has no close button in its title bar, so it can only be closed with its
            // own buttons.
            closeBox = w->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            child<QPushButton>(w, "btnCancel")->click();
        });
        // Double-clicking the only row opens the entry picked just before for editing.
        emit list()->itemDoubleClicked(list()->topLevelItem(0), 0);
        QVERIFY(dialog.acted());
        QCOMPARE(project, QStringLiteral("P-200 Beta"));
        QCOMPARE(description, QStringLiteral("Shown"));
        QCOMPARE(time, shown);
        QCOMPARE(title, QStringLiteral("Time"));
        QVERIFY(!closeBox);
    }

    void cancelRestoresTheEntry()
    {
        TR_REQUIRE_ENGINE();
        const qint32 id = m_office->insertTime(m_alpha, m_ann, Today, 2, false, "Original");
        openTimesheet();
        pick(id);
        // A copy of the entry as loaded; after Cancel both the edited and the saved entry must
        // equal it again.
        const clsTime loaded = state().timEdit;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            fill(w, {1, "Changed", "5"});
            // Moving the focus through the boxes runs the checks made on leaving them with the
            // changed values, before Cancel undoes them.
            child<QPlainTextEdit>(w, "txtDescription")->setFocus();
            child<QLineEdit>(w, "txtTime")->setFocus();
            child<QPushButton>(w, "btnCancel")->click();
        });
        press(Qt::Key_Return);
        QVERIFY(dialog.acted());
        QCOMPARE(state().timEdit, loaded);
        QCOMPARE(state().timSaved, loaded);
        QCOMPARE(state().intEditMode, qint16(2));
        // The database row is untouched by the cancelled edit.
        QCOMPARE(m_office->scalar("SELECT \"lngProjectID\" FROM \"Times\"").toInt(), m_alpha);
        QCOMPARE(m_office->scalar("SELECT \"memDescription\" FROM \"Times\"").toString(),
                 QStringLiteral("Original"));
        QCOMPARE(storedHours(id), 2.0);
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Original|2.00"});
    }

    void editWritesWhatTheDialogHolds()
    {
        TR_REQUIRE_ENGINE();
        const qint32 id = m_office->insertTime(m_alpha, m_ann, Today, 2, false, "Original");
        openTimesheet();
        pick(id);
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            fill(w, {1, "", "0"});
            child<QPushButton>(w, "btnOK")->click();
        });
        // The menu's Add Time starts a new entry even though an entry is picked; the new entry is
        // refused without description and hours, so no row is added.
        trigger(main().menuItem("mnuAddTime")); // the pop-up's Add Time is a new entry ...
        QVERIFY(dialog.acted());
        QCOMPARE(timesCount(), 1); // ... refused without description and hours
        // The refusal is cleared so that the edit below can be checked to show no message at all.
        m_boxes->shown.clear();
        // Picked again after the new-entry attempt, so that the edit works on the stored entry.
        pick(id);
        ModalDriver edit("frmTime", [&](QWidget* w) {
            fill(w, {1, "", "0"});
            child<QPushButton>(w, "btnOK")->click();
        });
        // An edit saves an empty description and zero hours, which a new entry refuses.
        child<QToolButton>(screen(), "btnEditTime")->click();
        QVERIFY(edit.acted());
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(m_office->scalar("SELECT \"memDescription\" FROM \"Times\"").toString(),
                 QString(""));
        QCOMPARE(m_office->scalar("SELECT \"lngProjectID\" FROM \"Times\"").toInt(), m_beta);
        QCOMPARE(storedHours(id), 0.0);
        QCOMPARE(rows(), QStringList{"P-200 Beta||0.00"});
        QCOMPARE(state().timEdit.lngID, 0);
    }

    // Hours are shown and read in the system's number format.
    void decimalCommaOfTheSystem()
    {
        TR_REQUIRE_ENGINE();
        // Set before the screen opens: cells and totals use a decimal comma, and the hours box
        // reads "2,5" as 2.5.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_office->insertTime(m_alpha, m_ann, Today, 1.5);
        m_office->insertTime(m_alpha, m_ann, Today, 0.25);
        openTimesheet();
        QCOMPARE(label("lblTimeTotal"), QStringLiteral("1,75 hrs"));
        QVERIFY(!addThroughDialog({0, "Komma", "2,5"}));
        QCOMPARE(storedHours(m_office->scalar("SELECT max(\"lngID\") FROM \"Times\"").toInt()),
                 2.5);
        // The new 2.5 hours join the 1.75 already listed, giving 4.25.
        QCOMPARE(label("lblTimeTotal"), QStringLiteral("4,25 hrs"));
    }

    // ---- the task timer
    // --------------------------------------------------------------------------

    void timingANewEntryCountsItsMinutes()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        // Starts timing a new Alpha entry described as "Timed work" with zero hours.
        const qint32 id = timeNewEntry();
        QVERIFY(id > 0);
        QCOMPARE(state().timTimed.lngID, id);
        QVERIFY(main().tmrTask()->isActive());
        QCOMPARE(label("lblTaskTimerStatus"), QStringLiteral("Task Timer Enabled"));
        QCOMPARE(label("lblProject"), QStringLiteral("P-100 Alpha"));
        QCOMPARE(label("lblDescription"), QStringLiteral("Timed work"));
        QCOMPARE(label("lblCurrentTime"), QStringLiteral("0.00"));
        QCOMPARE(label("lblDate"), QLocale().toString(Today, QLocale::ShortFormat));
        QVERIFY(child<QGroupBox>(screen(), "fraTaskTimer")->isEnabled());
        // The timed entry is not left loaded for editing.
        QCOMPARE(state().timEdit.lngID, 0);
        QCOMPARE(state().intEditMode, qint16(0));
        // Thirty ticks count 30 minutes: the row, the frame, the day and week totals and the
        // stored hours all read 0.50.
        tick(30);
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Timed work|0.50"});
        QCOMPARE(label("lblCurrentTime"), QStringLiteral("0.50"));
        QCOMPARE(label("lblTimeTotal"), QStringLiteral("0.5 hrs"));
        QCOMPARE(label("lblWeekTotal"), QStringLiteral("0.5 hrs"));
        // A small tolerance, because repeated sixtieths in single precision do not add up to
        // exactly 0.5.
        QVERIFY(qAbs(storedHours(id) - 0.5) < 0.001);
    }

    // Every minute reaches the row, whatever screen is shown and whatever dialog is open.
    void ticksReachTheRowWhateverIsShown()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        const qint32 id = timeNewEntry();
        // Exit closes the screen; QTRY_VERIFY waits until screen() is null.
        child<QPushButton>(screen(), "btnExit")->click();
        QTRY_VERIFY(!screen());
        // Six ticks with no timesheet open still add 0.1 hours to the stored row.
        tick(6);
        QVERIFY(qAbs(storedHours(id) - 0.1) < 0.001);
        QVERIFY(main().tmrTask()->isActive());

        // Back on the timesheet, another day shown: the frame counts, the list is left alone.
        openTimesheet();
        // With yesterday shown the timed row is not listed, yet the frame's count goes on: 0.1 +
        // 0.1 = 0.20.
        showDay(Today.addDays(-1));
        tick(6);
        QCOMPARE(label("lblCurrentTime"), QStringLiteral("0.20"));
        QVERIFY(qAbs(storedHours(id) - 0.2) < 0.001);

        // Ticks while the time entry dialog adds another entry: the new entry is still written.
        showDay(Today);
        // Ticks inside the callback run while the modal dialog is open; twelve of them add 0.2, so
        // the timed row reaches 0.4 and the new entry is still saved.
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            tick(6);
            fill(w, {1, "Meanwhile", "1"});
            tick(6);
            child<QPushButton>(w, "btnOK")->click();
        });
        press(Qt::Key_F3);
        QVERIFY(dialog.acted());
        QVERIFY(qAbs(storedHours(id) - 0.4) < 0.001);
        QCOMPARE(rows(), (QStringList{"P-100 Alpha|Timed work|0.40", "P-200 Beta|Meanwhile|1.00"}));
    }

    // A tick for an entry the list does not show (another user logged in on the same day) writes
    // the row and changes nothing on the screen.
    void tickForAnEntryNotListed()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        const qint32 id = timeNewEntry();
        // Bob logs in while Ann's entry is being timed, and the reopened screen lists Bob's day.
        m_office->insertLogin(m_bob);
        state().usrCurrent.loadUser(m_bob);
        m_office->insertTime(m_alpha, m_bob, Today, 3, false, "Bob's");
        openTimesheet();
        // Three ticks give 3 / 60 = 0.05 hours on Ann's row and in the frame, while Bob's list and
        // total stay at 3.
        tick(3);
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Bob's|3.00"});
        QCOMPARE(label("lblTimeTotal"), QStringLiteral("3 hrs"));
        QCOMPARE(label("lblCurrentTime"), QStringLiteral("0.05"));
        QVERIFY(qAbs(storedHours(id) - 0.05) < 0.001);
    }

    void timeTaskRefusals_data()
    {
        QTest::addColumn<QString>("entry"); // "yesterday", "second", "no description"
        QTest::addColumn<QString>("refusal");
        QTest::newRow("yesterday's entry") << "yesterday"
                                           << "You cannot time a task from a day other than today";
        QTest::newRow("a second task")
            << "second"
            << "You cannot time a task as another task is already being timed";
        QTest::newRow("no description") << "no description" << NotAllFilled;
    }
    void timeTaskRefusals()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, entry);
        QFETCH(QString, refusal);
        // Ann's entry from yesterday, used by the "yesterday" row and counted in every row's final
        // row count.
        const qint32 old = m_office->insertTime(m_alpha, m_ann, Today.addDays(-1), 1, false, "Old");
        openTimesheet();
        // For the "second" row a first timer is already running before the dialog opens.
        if (entry == "second")
            QVERIFY(timeNewEntry("First") > 0);
        // The timed entry before the refusal, 0 unless a first timer runs; the refusal must not
        // change it.
        const qint32 timed = state().timTimed.lngID;
        bool stayedOpen = false;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            // In the "yesterday" row the fields stay as loaded, so only the date can refuse it.
            if (entry == "no description")
                fill(w, {0, "", "1"});
            else if (entry == "second")
                fill(w, {0, "Second", "1"});
            child<QPushButton>(w, "btnTimeTask")->click();
            stayedOpen = w->isVisible();
            child<QPushButton>(w, "btnCancel")->click();
        });
        // Yesterday's entry is opened for editing through Return; the other rows open a new entry
        // with F3.
        if (entry == "yesterday") {
            showDay(Today.addDays(-1));
            pick(old);
            press(Qt::Key_Return);
        } else {
            press(Qt::Key_F3);
        }
        QVERIFY(dialog.acted());
        QVERIFY(stayedOpen);
        QCOMPARE(m_boxes->texts(), QStringList{refusal});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Cannot Time Task"));
        QCOMPARE(state().timTimed.lngID, timed);
        // The old row, plus the first timed entry in the "second" row.
        QCOMPARE(timesCount(), entry == "second" ? 2 : 1);
    }

    void timingAnExistingEntryStartsFromTheDialog()
    {
        TR_REQUIRE_ENGINE();
        const qint32 id = m_office->insertTime(m_alpha, m_ann, Today, 1, false, "Started");
        openTimesheet();
        pick(id);
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            // The changes are saved before timing starts: the row holds Beta and 1.5 hours, and 60
            // ticks then add one hour, giving 2.50.
            fill(w, {1, "Started again", "1.5"});
            child<QPushButton>(w, "btnTimeTask")->click();
        });
        press(Qt::Key_Return);
        QVERIFY(dialog.acted());
        QCOMPARE(state().timTimed.lngID, id);
        QCOMPARE(storedHours(id), 1.5);
        QCOMPARE(state().timTimed.lngProjectID, m_beta);
        tick(60);
        QCOMPARE(rows(), QStringList{"P-200 Beta|Started again|2.50"});
    }

    void stopTimer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps it running") << false;
        QTest::newRow("Yes stops it") << true;
    }
    void stopTimer()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        const qint32 id = timeNewEntry();
        // Fifteen ticks count 0.25 hours, written as they are counted, so the stored hours are
        // 0.25 whichever answer is given.
        tick(15);
        QFETCH(bool, yes);
        // The answer is queued before the click, because the question is asked during it.
        m_boxes->answers.enqueue(yes ? platform::Answer::Yes : platform::Answer::No);
        child<QPushButton>(screen(), "btnStopTimer")->click();
        QCOMPARE(m_boxes->texts(), QStringList{"Are you sure you want to stop the timer?"});
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(main().tmrTask()->isActive(), !yes);
        QCOMPARE(state().timTimed.lngID, yes ? 0 : id);
        QVERIFY(qAbs(storedHours(id) - 0.25) < 0.001);
        if (!yes)
            return;
        // After Yes the frame is emptied and disabled.
        QCOMPARE(label("lblTaskTimerStatus"), QStringLiteral("Task Timer Disabled"));
        for (const char* value : {"lblProject", "lblDescription", "lblCurrentTime", "lblDate"})
            QCOMPARE(label(value), QString());
        QVERIFY(!child<QGroupBox>(screen(), "fraTaskTimer")->isEnabled());
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Timed work|0.25"});
        // Now the entry may be edited.
        pick(id);
        ModalDriver edit("frmTime",
                         [](QWidget* w) { child<QPushButton>(w, "btnCancel")->click(); });
        press(Qt::Key_Return);
        QVERIFY(edit.acted());
    }

    // The stop writes the hours counted since the last write.
    void stopWritesTheHours()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        const qint32 id = timeNewEntry();
        // Hours counted in memory without a tick; doTimerStop must write them to the row and show
        // them in the list.
        state().timTimed.dblHours = 3.75f;
        screen()->doTimerStop();
        QCOMPARE(storedHours(id), 3.75);
        QCOMPARE(rows(), QStringList{"P-100 Alpha|Timed work|3.75"});
        QVERIFY(!main().tmrTask()->isActive());
    }

    // The timed entry deleted, or marked invoiced, at another desk: the next minute stops the
    // timer with one message, and an invoiced entry keeps the hours it was marked with.
    void changedElsewhereStopsTheTimerOnce_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("told");
        // Run straight on the database, as another desk would change the row.
        QTest::newRow("deleted") << "DELETE FROM \"Times\" WHERE \"lngID\" = ?"
                                 << "was deleted";
        QTest::newRow("marked invoiced")
            << "UPDATE \"Times\" SET \"blnInvoiced\" = TRUE WHERE \"lngID\" = ?"
            << "was marked as invoiced";
    }
    void changedElsewhereStopsTheTimerOnce()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, elsewhere);
        QFETCH(QString, told);
        openTimesheet();
        const qint32 id = timeNewEntry();
        // Two ticks write 2 / 60 hours before the change.
        tick(2);
        m_office->execute(elsewhere, {id});
        // The first tick after the change stops the timer with one message. The ticks after it
        // still run the handler directly, with no timed entry, and must add no second message.
        tick(3);
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY2(m_boxes->shown.first().text.contains(told),
                 qPrintable(m_boxes->shown.first().text));
        QVERIFY(m_boxes->shown.first().text.contains("Timed work"));
        QVERIFY(!main().tmrTask()->isActive());
        QCOMPARE(state().timTimed.lngID, 0);
        QCOMPARE(label("lblTaskTimerStatus"), QStringLiteral("Task Timer Disabled"));
        // An invoiced row stays, with its 2 / 60 hours, and keeps Today bold; a deleted row leaves
        // Today plain.
        const bool invoiced = elsewhere.startsWith("UPDATE");
        QCOMPARE(bold(Today), invoiced);
        QCOMPARE(timesCount(), invoiced ? 1 : 0);
        if (invoiced)
            QVERIFY(qAbs(storedHours(id) - 2.0 / 60) < 0.001);
    }

    // Stop Timer on an entry marked invoiced meanwhile stops the timer and leaves the row as it
    // was marked.
    void stopOnAnInvoicedEntryStops()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        const qint32 id = timeNewEntry();
        tick(2);
        m_office->execute("UPDATE \"Times\" SET \"blnInvoiced\" = TRUE WHERE \"lngID\" = ?", {id});
        // Half an hour counted but not yet written; stopping on an invoiced entry must not write
        // it, so the row keeps 2 / 60.
        state().timTimed.dblHours += 0.5f;
        screen()->doTimerStop();
        QVERIFY(!main().tmrTask()->isActive());
        QCOMPARE(state().timTimed.lngID, 0);
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->shown.first().text.contains("was marked as invoiced"));
        QVERIFY(qAbs(storedHours(id) - 2.0 / 60) < 0.001);
    }

    void endingWhileTimingStopsTheRealTimer_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void endingWhileTimingStopsTheRealTimer()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, save);
        openTimesheet();
        const qint32 id = timeNewEntry();
        // Six ticks write 0.1 hours; the half hour added next is counted only in memory.
        tick(6);
        state().timTimed.dblHours += 0.5f; // counted, not yet written
        m_boxes->answers.enqueue(save ? platform::Answer::Yes : platform::Answer::No);
        // exitApplication can leave by throwing ProgramEnded; catching it lets the checks below
        // run.
        try {
            globalCode::exitApplication();
        } catch (const ProgramEnded&) {
        }
        QCOMPARE(m_watch->takeEnds(), 1);
        QCOMPARE(m_boxes->texts(),
                 QStringList{"The task timer is running, do you want to save the time?"});
        // Yes writes the counted total, 0.1 + 0.5 = 0.6, and clears the timed entry; No leaves the
        // row at the 0.1 already written.
        QVERIFY(qAbs(storedHours(id) - (save ? 0.6 : 0.1)) < 0.001);
        QCOMPARE(state().timTimed.lngID, save ? 0 : id);
    }

    // ---- favourites
    // ------------------------------------------------------------------------------

    void favouritesMoveDown()
    {
        TR_REQUIRE_ENGINE();
        QList<qint32> projects;
        // Six projects, one more than the five favourite slots.
        for (int i = 1; i <= 6; ++i)
            projects << m_office->insertProject(QStringLiteral("F-%1").arg(i),
                                                QStringLiteral("Fav %1").arg(i));
        openTimesheet();
        // preparePopup fills the menu's favourite items; the captions of the visible slots are
        // read in slot order.
        const auto captions = [this] {
            screen()->preparePopup();
            QStringList shown;
            for (int k = 1; k <= 5; ++k) {
                QAction* item = main().menuItem(QStringLiteral("mnuFavorite%1").arg(k));
                if (item->isVisible())
                    shown << item->text();
            }
            return shown;
        };
        QCOMPARE(captions(), QStringList{});
        // Each addition goes into slot 1 and moves the others down one slot, so the sixth addition
        // pushes F-1 out.
        for (qint32 project : projects) {
            state().timEdit.lngProjectID = project;
            trigger(main().menuItem("mnuAddToFavorites"));
        }
        QCOMPARE(captions(),
                 (QStringList{"F-6 Fav 6", "F-5 Fav 5", "F-4 Fav 4", "F-3 Fav 3", "F-2 Fav 2"}));
        // The settings file holds project ids by slot: slot 1 holds F-6's id and slot 5 holds
        // F-2's.
        QCOMPARE(iniCode::readINIFile("favorites", "FavoriteID1"), QString::number(projects[5]));
        QCOMPARE(iniCode::readINIFile("favorites", "FavoriteID5"), QString::number(projects[1]));
        // The same project twice takes two slots.
        trigger(main().menuItem("mnuAddToFavorites"));
        QCOMPARE(captions(),
                 (QStringList{"F-6 Fav 6", "F-6 Fav 6", "F-5 Fav 5", "F-4 Fav 4", "F-3 Fav 3"}));
    }

    // With no entry picked the project is 0: slot 1 is then not in use and the next addition
    // writes over it without moving the others.
    void favouriteOfNoEntry()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        state().timEdit.lngProjectID = m_alpha;
        trigger(main().menuItem("mnuAddToFavorites"));
        // Clearing the entry makes its project 0; adding that moves Alpha to slot 2 and leaves
        // slot 1 without a caption.
        state().timEdit.clear();
        trigger(main().menuItem("mnuAddToFavorites"));
        QCOMPARE(timesheetCode::favoriteCaption(1), QString());
        QCOMPARE(timesheetCode::favoriteCaption(2), QStringLiteral("P-100 Alpha"));
        state().timEdit.lngProjectID = m_beta;
        // Beta then writes over the empty slot 1 and Alpha stays in slot 2, so slot 3 stays empty.
        trigger(main().menuItem("mnuAddToFavorites"));
        QCOMPARE(timesheetCode::favoriteCaption(1), QStringLiteral("P-200 Beta"));
        QCOMPARE(timesheetCode::favoriteCaption(2), QStringLiteral("P-100 Alpha"));
        QCOMPARE(timesheetCode::favoriteCaption(3), QString());
    }

    void choosingAFavouriteOpensTheDialog_data()
    {
        QTest::addColumn<QString>("id"); // FavoriteID1 as the file holds it
        QTest::addColumn<QString>("project");
        // "beta" stands for m_beta's id, which is only known once init has run; the other ids name
        // no existing project.
        QTest::newRow("a project") << "beta"
                                   << "P-200 Beta";
        QTest::newRow("a deleted project") << "4711" << QString();
        QTest::newRow("not a number") << "12abc" << QString();
        QTest::newRow("missing") << QString() << QString();
    }
    void choosingAFavouriteOpensTheDialog()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, id);
        QFETCH(QString, project);
        if (id == "beta")
            id = QString::number(m_beta);
        // A null id leaves the key out of the file entirely. Number and name are always written,
        // so the caption alone must not choose the project.
        if (!id.isNull())
            iniCode::writeINIFile("favorites", "FavoriteID1", id);
        iniCode::writeINIFile("favorites", "FavoriteNumber1", "P-200");
        iniCode::writeINIFile("favorites", "FavoriteName1", "Beta");
        openTimesheet();
        // The favourite items are filled here, before the menu item is triggered.
        screen()->preparePopup();
        QString chosen, description, time;
        int index = 0;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            auto* combo = child<QComboBox>(w, "cboProject");
            chosen = combo->currentText();
            index = combo->currentIndex();
            description = child<QPlainTextEdit>(w, "txtDescription")->toPlainText();
            time = child<QLineEdit>(w, "txtTime")->text();
            // -1 keeps the project the favourite chose, so only that project decides whether OK is
            // accepted.
            fill(w, {-1, "From a favourite", "1"});
            child<QPushButton>(w, "btnOK")->click();
            // Cancelled when OK was refused, so that the dialog closes.
            if (w->isVisible())
                child<QPushButton>(w, "btnCancel")->click();
        });
        trigger(main().menuItem("mnuFavorite1"));
        QVERIFY(dialog.acted());
        QCOMPARE(chosen, project);
        // The combo has no current item exactly when the favourite gave no project.
        QCOMPARE(index == -1, project.isEmpty());
        QCOMPARE(description, QString());
        QCOMPARE(time, QStringLiteral("0.0"));
        // Saved with the favourite's project, or refused without one.
        QCOMPARE(timesCount(), project.isEmpty() ? 0 : 1);
        QCOMPARE(m_boxes->texts(), project.isEmpty() ? QStringList{NotAllFilled} : QStringList{});
    }

    void popupWithoutFavourites()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        // With no favourites stored, the popup shows only its fixed items, with separators listed
        // as "-".
        screen()->preparePopup();
        QStringList shown;
        for (QAction* item : main().menu("mnuTimesheetPopup")->actions())
            if (item->isVisible())
                shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(shown, (QStringList{"&Add Time", "&DeleteTime", "-", "Add to Favorites", "-"}));
    }
    // The week strip sits between the calendar's row and the day's frame without breaking the
    // screen's layout: the frame fills the height below the strip and the screen's width, Help and
    // Exit stay at the right edge, the total under the list's right end, and the columns share the
    // list's width 29:50:20.
    void layoutFollowsTheScreensSize_data()
    {
        QTest::addColumn<QSize>("size"); // of the main window
        QTest::newRow("small") << QSize(900, 700);
        QTest::newRow("large") << QSize(1500, 1200);
    }
    void layoutFollowsTheScreensSize()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QSize, size);
        openTimesheet();
        QWidget* s = screen();
        // The screen is maximised in the main window: the main window's size sets its size.
        main().resize(size);
        QApplication::sendPostedEvents();
        if (s->parentWidget() && s->parentWidget()->layout())
            s->parentWidget()->layout()->activate();
        s->layout()->activate();
        // A child's rectangle in the screen's own coordinates, so that widgets inside different
        // frames can be compared.
        const auto at = [s](const char* name) {
            QWidget* w = child<QWidget>(s, name);
            return QRect(w->mapTo(s, QPoint(0, 0)), w->size());
        };
        // The calendar and the task timer frame form one row, and the strip must start below it,
        // less than 20 pixels down.
        const QRect calendarRow = at("mvwMain").united(at("fraTaskTimer"));
        const QRect strip = at("weekStrip");
        const QRect frame = at("fraTimesheet");
        const int margin = 20;
        // The screen nearly fills the main window; up to 100 pixels of width and 200 of height are
        // left for the main window's own bars and borders.
        QVERIFY(s->width() > size.width() - 100 && s->height() > size.height() - 200);
        QVERIFY(strip.top() > calendarRow.bottom() && strip.top() - calendarRow.bottom() < margin);
        QVERIFY(frame.top() > strip.bottom() && frame.top() - strip.bottom() < margin);
        QVERIFY(s->height() - frame.bottom() < margin);
        QVERIFY(s->width() - frame.right() < margin && s->width() - strip.right() < margin);
        QVERIFY(s->width() - at("btnExit").right() < margin);
        QVERIFY(qAbs(at("lblTimeTotal").right() - at("lvwTimes").right()) < margin);
        QVERIFY(at("lblTimeTotal").top() > at("lvwTimes").bottom());
        QVERIFY(frame.bottom() - at("lblTimeTotal").bottom() < margin);
        // The columns are shares of the viewport's width, rounded down: a width of 800 gives 232,
        // 400 and 160.
        const int width = list()->viewport()->width();
        QCOMPARE(list()->columnWidth(timesheetCode::ProjectColumn), width * 29 / 100);
        QCOMPARE(list()->columnWidth(timesheetCode::DescriptionColumn), width * 50 / 100);
        QCOMPARE(list()->columnWidth(timesheetCode::HoursColumn), width * 20 / 100);
    }

    // ---- keyboard and screen readers
    // -------------------------------------------------------------

    void everyControlIsNamedAndReachable()
    {
        TR_REQUIRE_ENGINE();
        openTimesheet();
        // The screen's expected Tab order: the calendar, the seven strip days, the three tool
        // buttons, the list, then Stop Timer, Help and Exit.
        checkKeyboardAndNames(screen(), {"mvwMain", "btnWeekDay1", "btnWeekDay2", "btnWeekDay3",
                                         "btnWeekDay4", "btnWeekDay5", "btnWeekDay6", "btnWeekDay7",
                                         "btnNewTime", "btnEditTime", "btnDeleteTime", "lvwTimes",
                                         "btnStopTimer", "btnHelp", "btnExit"});
        QCOMPARE(child<QToolButton>(screen(), "btnNewTime")->accessibleName(),
                 QStringLiteral("Add a new time"));
        // The dialog's order runs from the project to the hours and then across its buttons, with
        // OK as the default button.
        ModalDriver dialog("frmTime", [](QWidget* w) {
            checkKeyboardAndNames(w, {"cboProject", "txtDescription", "txtTime", "btnOK",
                                      "btnCancel", "btnTimeTask"});
            QVERIFY(child<QPushButton>(w, "btnOK")->isDefault());
        });
        press(Qt::Key_F3);
        QVERIFY(dialog.acted());
    }
};

TR_WIDGETS_TEST_MAIN(TestTimesheet)
#include "test_timesheet.moc"
