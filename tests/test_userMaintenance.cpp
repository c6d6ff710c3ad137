// The user maintenance screen, opened by the real main window's navigation on a fresh office:
// its list, the security levels, the checks of the boxes, New / Copy / OK / Cancel / Delete with
// the refusals, and passwords set through the password dialog.

#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "maintenance/gui/frmUserMaintenance.h"
#include "records/program_state.h"
#include "security/clsMD5.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using testing::child;
using testing::ModalDriver;
using testing::TestOffice;
using testing::trigger;

namespace {

// Hashes text with clsMD5, the same form the tests read back from "strPassword", so each expected
// password can be written in plain text and compared after hashing.
QString digest(const QString& text)
{
    return clsMD5().MD5(text);
}

} // namespace

// Each test slot gets a new office from init(), and its helpers look up the screen's widgets by
// object name. The tests drive those widgets and then check three things: the database rows, the
// shared program state, and the message boxes that were recorded.
class TestUserMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    // Records every message box the code shows (texts(), and shown with title and buttons) and
    // hands out queued answers from answers, which the delete tests fill before clicking.
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Collects the handler names under which failures were reported; takePlaces() returns them, as
    // the failed Delete and OK tests check.
    std::unique_ptr<testing::FailureWatch> m_watch;
    // Installed as the platform clock in init(), so any time the code under test reads comes from
    // this stepping clock.
    testing::SteppingClock m_clock{500};
    // Zero until init() inserts the users; stays zero when no engine is available, and the tests
    // skip then.
    qint32 m_admin = 0; // Super User, logged in here; password "admin1"
    qint32 m_pat = 0;   // Project Manager, password "secret"; two times
    qint32 m_cy = 0;    // Financial User, no password yet; one time

    // Dereferences the global main window, which only exists after globalCode::initialise() in
    // init() and until releaseProgram() in cleanup().
    frmMDIMain& main() { return *globalCode::mainWindow(); }
    // Aborts the whole run with qFatal rather than failing one test, since every widget helper
    // below depends on the screen being open.
    QWidget* screen()
    {
        QWidget* opened = main().openedScreen("userMaintenance");
        if (!opened)
            qFatal("the user maintenance screen is not open");
        return opened;
    }
    // Looked up afresh on each call, so after the screen is opened again these helpers reach the
    // new screen rather than one that was closed.
    QTreeWidget* list() { return child<QTreeWidget>(screen(), "lvwUsers"); }
    QLineEdit* box(const char* name) { return child<QLineEdit>(screen(), name); }
    QPushButton* button(const char* name) { return child<QPushButton>(screen(), name); }
    QComboBox* levels() { return child<QComboBox>(screen(), "cboSecurityLevel"); }

    // Reads the item texts in their current order, so sorting is visible. Column 0 holds "Last,
    // First" and column 1 the abbreviation.
    QStringList listed(int column = 0)
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            texts << list()->topLevelItem(i)->text(column);
        return texts;
    }
    // Matches column 0 exactly. Setting the current item runs the screen's selection handling,
    // which the tests show loads the user and sets edit mode 2. A failed QVERIFY2 here only
    // returns from this helper, but the test is already marked failed.
    void select(const QString& name)
    {
        const auto found = list()->findItems(name, Qt::MatchExactly, 0);
        QVERIFY2(!found.isEmpty(), qPrintable(name + " is not listed"));
        list()->setCurrentItem(found.first());
    }
    // Focuses and selects all, so typing replaces the content. For an empty text, Backspace
    // deletes the selection, because keyClicks with nothing would type nothing. Tab then leaves
    // the box so the screen checks it, and processEvents lets the focus change finish before the
    // caller looks.
    void typeAndLeave(QLineEdit* edit, const QString& text)
    {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Counts every row of "User Details"; init() leaves three.
    int users() { return m_office->scalar("SELECT count(*) FROM \"User Details\"").toInt(); }
    // Counts the user's rows in "Times": init() gives Pat two and Cy one.
    int timesOf(qint32 user)
    {
        return m_office->scalar("SELECT count(*) FROM \"Times\" WHERE \"lngUserID\" = ?", {user})
            .toInt();
    }
    // Finds the row by abbreviation, the value the tests type into txtAbbreviation.
    QString storedDigest(const QString& abbreviation)
    {
        return m_office
            ->scalar("SELECT \"strPassword\" FROM \"User Details\" WHERE \"strAbbreviation\" = ?",
                     {abbreviation})
            .toString();
    }
    // Answers the password dialog with the old password (when it asks for one) and a new one.
    std::unique_ptr<ModalDriver> passwordDialog(const QString& oldPassword,
                                                const QString& newPassword, QString* caption)
    {
        // Captures by value, so the strings outlive this call. The old password box is only filled
        // when one is given, and new and retyped get the same text. Callers keep the returned
        // driver alive across the click that opens the dialog, then check acted().
        return std::make_unique<ModalDriver>("frmSetPassword", [=](QWidget* w) {
            *caption = w->windowTitle();
            if (!oldPassword.isEmpty())
                child<QLineEdit>(w, "txtOldPassword")->setText(oldPassword);
            child<QLineEdit>(w, "txtNewPassword")->setText(newPassword);
            child<QLineEdit>(w, "txtRetype")->setText(newPassword);
            child<QPushButton>(w, "btnOK")->click();
        });
    }
    // A trigger that makes the database refuse every INSERT, UPDATE or DELETE on a table, or
    // takes it away again.
    void refuse(const QString& what, const QString& table, bool on)
    {
        // SQLite trigger names are unique across the database, so its DROP needs no table;
        // PostgreSQL triggers belong to a table, hence ON. Only one "Refuse" trigger can exist at
        // a time, so each test switches it on and then off.
        const bool pg = testing::onPostgreSQL();
        if (!on) {
            m_office->execute(pg ? "DROP TRIGGER \"Refuse\" ON \"" + table + "\""
                                 : QStringLiteral("DROP TRIGGER \"Refuse\""));
            return;
        }
        if (pg) {
            // OR REPLACE lets the function be created again without dropping it; dropping the
            // trigger leaves the function in place.
            m_office->execute("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE "
                              "plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$");
            m_office->execute("CREATE TRIGGER \"Refuse\" BEFORE " + what + " ON \"" + table +
                              "\" FOR EACH ROW EXECUTE FUNCTION refuse()");
        } else {
            // RAISE(ABORT) makes SQLite fail the statement that fired the trigger, as the
            // PostgreSQL exception does.
            m_office->execute("CREATE TRIGGER \"Refuse\" BEFORE " + what + " ON \"" + table +
                              "\" BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }

private slots:
    // The office, recorders and clock are made before the engine check, so cleanup() can always
    // reset them. The order matters: rows go in before globalCode::initialise(), then the
    // administrator (level 4) becomes the current user, the toolbar is enabled and navigation
    // opens the screen. The trailing true on Pat's Beta time marks the row that deleteAsksOnce
    // expects to be deleted as well.
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        platform::setClock(&m_clock);
        if (!testing::engineAvailable())
            return;
        m_admin = m_office->insertUser("System", "Administrator", "ADM", 4, digest("admin1"));
        m_pat = m_office->insertUser("Pat", "Brown", "PB", 2, digest("secret"));
        m_cy = m_office->insertUser("Cy", "Jones", "CJ", 3, QString());
        const qint32 alpha = m_office->insertProject("A-100", "Alpha");
        const qint32 beta = m_office->insertProject("B-200", "Beta");
        m_office->insertTime(alpha, m_pat, QDate(2026, 2, 2), 2.5);
        m_office->insertTime(beta, m_pat, QDate(2026, 2, 9), 1.0, true);
        m_office->insertTime(alpha, m_cy, QDate(2026, 2, 2), 3.0);
        m_office->insertLogin(m_admin);
        globalCode::initialise();
        state().usrCurrent.loadUser(m_admin);
        main().enableToolBar();
        main().doNavigation("userMaintenance");
        // The window has to be active, otherwise focus changes and the leave checks in
        // typeAndLeave would not happen.
        QApplication::setActiveWindow(&main());
        QVERIFY(QTest::qWaitForWindowActive(&main()));
    }

    // Releases the program before the office, recorders and hooks it was built over are reset,
    // undoing init() in reverse.
    void cleanup()
    {
        globalCode::releaseProgram();
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        testing::resetHooks();
    }

    // The list is ordered by last name, so the abbreviations come out ADM, PB, CJ rather than
    // alphabetically. Nothing is selected and edit mode is 0, yet Set Password stays enabled;
    // setPasswordWithNothingOnTheScreenSavesNothing relies on that.
    void opensIdleWithEveryUserByLastName()
    {
        TR_REQUIRE_ENGINE();
        QCOMPARE(listed(), (QStringList{"Administrator, System", "Brown, Pat", "Jones, Cy"}));
        QCOMPARE(listed(1), (QStringList{"ADM", "PB", "CJ"}));
        QVERIFY(list()->selectedItems().isEmpty());
        QCOMPARE(state().intEditMode, qint16(0));
        for (const char* name : {"txtFirstName", "txtLastName", "txtAbbreviation"}) {
            QVERIFY(!box(name)->isEnabled());
            QCOMPARE(box(name)->text(), QString());
        }
        QVERIFY(!levels()->isEnabled());
        QCOMPARE(levels()->currentIndex(), -1);
        QVERIFY(button("btnSetPassword")->isEnabled());
        QStringList entries;
        for (int i = 0; i < levels()->count(); ++i)
            entries << levels()->itemText(i);
        QCOMPARE(entries,
                 (QStringList{"Level 1: Normal User, can enter timesheet data only",
                              "Level 2: Project Manager, can enter timesheet data and project data",
                              "Level 3: Financial User, can enter timesheet data and perform "
                              "invoicing",
                              "Level 4: Super User, can do anything"}));
    }

    void selectingAUserShowsTheirLevel()
    {
        TR_REQUIRE_ENGINE();
        // Opened again, twice: the screens closed meanwhile are released only now, after the
        // new one opened, and the new one still shows what is selected.
        main().doNavigation("userMaintenance");
        main().doNavigation("userMaintenance");
        // Deletes the screens that deleteLater left pending now, after the newest one opened, so
        // select() and the checks below must reach the live screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        select("Jones, Cy");
        // Selecting an existing user gives edit mode 2, and the loaded copy is both the saved and
        // the edited record.
        QCOMPARE(state().intEditMode, qint16(2));
        QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Cy"));
        QCOMPARE(box("txtAbbreviation")->text(), QStringLiteral("CJ"));
        QCOMPARE(levels()->currentText(),
                 QStringLiteral(
                     "Level 3: Financial User, can enter timesheet data and perform invoicing"));
        QVERIFY(levels()->isEnabled());
        QCOMPARE(state().usrSaved, state().usrEdit);
        // The combo index is the level minus one: Cy's level 3 showed as index 2, and index 0
        // stores level 1.
        levels()->setCurrentIndex(0);
        QCOMPARE(state().usrEdit.bytSecurityLevel, quint8(1));
    }

    // Each row types into one box of Cy's record and leaves it. The box limits show up here: 31
    // characters typed into the first name show 30, and four into the abbreviation show three. The
    // last name box takes all 31, but they are refused.
    void boxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // what the box holds
        QTest::addColumn<QString>("refusal"); // "" when accepted
        QTest::addColumn<QString>("stored");  // the record's value afterwards
        const QString lastRefusal =
            "Valid Last Name Required, length must be > 1 character and < 31 characters";
        QTest::newRow("one-character first name") << "txtFirstName"
                                                  << "C"
                                                  << "C"
                                                  << ""
                                                  << "C";
        QTest::newRow("31 characters into the first name")
            << "txtFirstName" << QString(31, 'f') << QString(30, 'f') << "" << QString(30, 'f');
        // Refused and not taken into the edited record, which keeps "Cy".
        QTest::newRow("empty first name")
            << "txtFirstName"
            << ""
            << ""
            << "Valid First Name Required, length must be > 1 character and < 31 characters"
            << "Cy"; // what was stored last
        // Refused, yet the edited record already holds the 31 characters.
        QTest::newRow("31-character last name")
            << "txtLastName" << QString(31, 'l') << QString(31, 'l') << lastRefusal
            << QString(31, 'l');
        QTest::newRow("fourth abbreviation character") << "txtAbbreviation"
                                                       << "ABCD"
                                                       << "ABC"
                                                       << ""
                                                       << "ABC";
        QTest::newRow("empty abbreviation") << "txtAbbreviation"
                                            << ""
                                            << ""
                                            << "Abbreviation Required"
                                            << "CJ";
    }
    // When a box is refused, focus stays in it. The edited record's field is compared against the
    // row's expectation whatever the outcome.
    void boxes()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        select("Jones, Cy");
        QLineEdit* edit = box(qPrintable(name));
        typeAndLeave(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(m_boxes->texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(edit->hasFocus(), !refusal.isEmpty());
        const clsUser& u = state().usrEdit;
        QCOMPARE(name == "txtFirstName"  ? u.strFirstName
                 : name == "txtLastName" ? u.strLastName
                                         : u.strAbbreviation,
                 stored);
        // OK shows the same refusal a second time, and Cy's row is checked to be unchanged.
        if (!refusal.isEmpty()) {
            // OK checks the box again and writes nothing.
            button("btnOK")->click();
            QCOMPARE(m_boxes->texts(), (QStringList{refusal, refusal}));
            QCOMPARE(m_office
                         ->scalar("SELECT count(*) FROM \"User Details\" WHERE \"strFirstName\" "
                                  "= 'Cy' AND \"strLastName\" = 'Jones' AND "
                                  "\"strAbbreviation\" = 'CJ'")
                         .toInt(),
                     1);
        }
    }

    // Without an abbreviation, OK shows the general message and writes no row. Edit mode stays 1
    // (adding), and what was typed stays on the screen.
    void okAddingWithoutAbbreviationSavesNothing()
    {
        TR_REQUIRE_ENGINE();
        button("btnNew")->click();
        typeAndLeave(box("txtFirstName"), "Dee");
        typeAndLeave(box("txtLastName"), "Evans");
        // Left for the list (so the empty abbreviation box is not checked on its own): OK.
        list()->setFocus(Qt::OtherFocusReason);
        button("btnOK")->click();
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Not all fields filled in correctly, return and correct."});
        QCOMPARE(users(), 3);
        QCOMPARE(state().intEditMode, qint16(1));
        QCOMPARE(box("txtLastName")->text(), QStringLiteral("Evans"));
    }

    // An empty password means the dialog is never opened before OK.
    void newUserGetsTheDefaultOrTheSetPassword_data()
    {
        QTest::addColumn<QString>("password"); // "" for none set
        QTest::newRow("no password set") << "";
        QTest::newRow("password set") << "Plum7";
    }
    // Level index 1 is stored as level 2. With no password set, the stored digest is that of
    // "8461".
    void newUserGetsTheDefaultOrTheSetPassword()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, password);
        trigger(main().menuItem("mnuAddUser"));
        QCOMPARE(state().intEditMode, qint16(1));
        typeAndLeave(box("txtFirstName"), "Dee");
        typeAndLeave(box("txtLastName"), "Evans");
        typeAndLeave(box("txtAbbreviation"), "DE");
        levels()->setCurrentIndex(1);
        if (!password.isEmpty()) {
            QString caption;
            // Adding a user, the dialog is answered without an old password and its caption is
            // "Enter New Password".
            const auto dialog = passwordDialog(QString(), password, &caption);
            button("btnSetPassword")->click();
            QVERIFY(dialog->acted());
            QCOMPARE(caption, QStringLiteral("Enter New Password"));
            QCOMPARE(users(), 3); // the row does not exist yet: nothing written
        }
        // Only this OK writes the row, together with any password set before it.
        button("btnOK")->click();
        QCOMPARE(users(), 4);
        QCOMPARE(storedDigest("DE"), digest(password.isEmpty() ? "8461" : password));
        QCOMPARE(m_office
                     ->scalar("SELECT \"bytSecurityLevel\" FROM \"User Details\" WHERE "
                              "\"strAbbreviation\" = 'DE'")
                     .toInt(),
                 2);
        // The screen is idle and empty, and the list shows the new user.
        QCOMPARE(state().intEditMode, qint16(0));
        QCOMPARE(box("txtFirstName")->text(), QString());
        QVERIFY(!box("txtFirstName")->isEnabled());
        QVERIFY(listed().contains("Evans, Dee"));
        QVERIFY(list()->selectedItems().isEmpty());
    }

    // A copy starts in edit mode 1 with the name and abbreviation boxes cleared, but it keeps
    // Pat's level (index 1, stored as 2) and Pat's password digest; Pat's own row is unchanged
    // afterwards.
    void copyUserGivesTheLevelAndPassword()
    {
        TR_REQUIRE_ENGINE();
        select("Brown, Pat");
        trigger(main().menuItem("mnuCopyUser"));
        QCOMPARE(state().intEditMode, qint16(1));
        QCOMPARE(box("txtFirstName")->text(), QString());
        QCOMPARE(box("txtAbbreviation")->text(), QString());
        QCOMPARE(levels()->currentIndex(), 1);
        typeAndLeave(box("txtFirstName"), "Pam");
        typeAndLeave(box("txtLastName"), "Green");
        typeAndLeave(box("txtAbbreviation"), "PG");
        button("btnOK")->click();
        QCOMPARE(users(), 4);
        QCOMPARE(storedDigest("PG"), digest("secret"));
        QCOMPARE(m_office
                     ->scalar("SELECT \"bytSecurityLevel\" FROM \"User Details\" WHERE "
                              "\"strAbbreviation\" = 'PG'")
                     .toInt(),
                 2);
        QCOMPARE(storedDigest("PB"), digest("secret"));
    }

    // A password set on a copy before its first OK belongs to the new user: the user copied
    // keeps their row as it was.
    void passwordOfACopyLeavesTheUserCopied()
    {
        TR_REQUIRE_ENGINE();
        select("Brown, Pat");
        trigger(main().menuItem("mnuCopyUser"));
        typeAndLeave(box("txtFirstName"), "Pam");
        typeAndLeave(box("txtLastName"), "Green");
        typeAndLeave(box("txtAbbreviation"), "PG");
        QString caption;
        // The dialog is answered with Pat's old password, since the copy carries Pat's digest.
        const auto dialog = passwordDialog("secret", "Fig42", &caption);
        button("btnSetPassword")->click();
        QVERIFY(dialog->acted());
        QCOMPARE(storedDigest("PB"), digest("secret"));
        QCOMPARE(m_office
                     ->scalar("SELECT \"strFirstName\" FROM \"User Details\" WHERE "
                              "\"lngUserID\" = ?",
                              {m_pat})
                     .toString(),
                 QStringLiteral("Pat"));
        // Still three users before OK: setting the password wrote nothing, neither a new row nor
        // Pat's.
        QCOMPARE(users(), 3);
        button("btnOK")->click();
        QCOMPARE(storedDigest("PG"), digest("Fig42"));
    }

    // In edit mode 2, Set Password shows "Change Old Password". It saves the new digest at once,
    // and the pending first-name change with it, so saved and edited match and the mode stays 2.
    void setPasswordOfAUserBeingEditedSavesAtOnce()
    {
        TR_REQUIRE_ENGINE();
        select("Brown, Pat");
        typeAndLeave(box("txtFirstName"), "Patricia");
        QString caption;
        const auto dialog = passwordDialog("secret", "Kiwi9", &caption);
        button("btnSetPassword")->click();
        QVERIFY(dialog->acted());
        QCOMPARE(caption, QStringLiteral("Change Old Password"));
        QCOMPARE(storedDigest("PB"), digest("Kiwi9"));
        QCOMPARE(m_office
                     ->scalar("SELECT \"strFirstName\" FROM \"User Details\" WHERE "
                              "\"lngUserID\" = ?",
                              {m_pat})
                     .toString(),
                 QStringLiteral("Patricia"));
        QCOMPARE(state().usrSaved, state().usrEdit);
        QCOMPARE(state().intEditMode, qint16(2));
    }

    // With nothing selected (mode 0), the dialog still opens and is answered, but no row ends up
    // with that digest and no row is added.
    void setPasswordWithNothingOnTheScreenSavesNothing()
    {
        TR_REQUIRE_ENGINE();
        QString caption;
        const auto dialog = passwordDialog(QString(), "Lime55", &caption);
        button("btnSetPassword")->click();
        QVERIFY(dialog->acted());
        QCOMPARE(m_office
                     ->scalar("SELECT count(*) FROM \"User Details\" WHERE \"strPassword\" = ?",
                              {digest("Lime55")})
                     .toInt(),
                 0);
        QCOMPARE(users(), 3);
    }

    // The logged-in user changes their own password from the menu while the screen shows
    // them: the screen's copy follows, so its OK keeps the new password.
    void ownPasswordChangedFromTheMenuIsKept()
    {
        TR_REQUIRE_ENGINE();
        select("Administrator, System");
        // Enabled by hand so the menu action can be triggered while the screen is open.
        main().menuItem("mnuPassword")->setEnabled(true);
        QString caption;
        const auto dialog = passwordDialog("admin1", "Newer8", &caption);
        trigger(main().menuItem("mnuPassword"));
        QVERIFY(dialog->acted());
        typeAndLeave(box("txtFirstName"), "Sys");
        button("btnOK")->click();
        // The later OK from the screen keeps Newer8 rather than writing back the digest the screen
        // loaded before the change.
        QCOMPARE(storedDigest("ADM"), digest("Newer8"));
        QCOMPARE(m_office
                     ->scalar("SELECT \"strFirstName\" FROM \"User Details\" WHERE "
                              "\"lngUserID\" = ?",
                              {m_admin})
                     .toString(),
                 QStringLiteral("Sys"));
    }

    // The administrator is refused as the current user. Pat is refused because deleteRefusals adds
    // a login row for Pat first.
    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("yourself") << "Administrator, System"
                                  << "You cannot delete the user you are logged in as";
        QTest::newRow("logged in at another desk")
            << "Brown, Pat"
            << "You cannot delete this user as they appear to be logged in to Tallyroll Lite";
    }
    // Both refusals show a "Deletion Error" box with only OK. No user or time is removed, and the
    // screen stays in edit mode 2.
    void deleteRefusals()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, listed);
        QFETCH(QString, refusal);
        m_office->insertLogin(m_pat);
        select(listed);
        button("btnDelete")->click();
        QCOMPARE(m_boxes->texts(), QStringList{refusal});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Deletion Error"));
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::Ok);
        QCOMPARE(users(), 3);
        QCOMPARE(timesOf(m_pat), 2);
        QCOMPARE(state().intEditMode, qint16(2));
    }

    void deleteAsksOnce_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    // Exactly one answer is queued, and exactly one box, the warning, is shown. Cy's single time
    // is left alone whether the answer is yes or no.
    void deleteAsksOnce()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, yes);
        select("Brown, Pat");
        m_boxes->answers.enqueue(yes ? platform::Answer::Yes : platform::Answer::No);
        trigger(main().menuItem("mnuDeleteUser"));
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Warning: all times associated with this user will also be "
                             "deleted\n\nAre you sure you wish to continue?"});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Deletion Warning"));
        QCOMPARE(timesOf(m_cy), 1);
        if (!yes) {
            QCOMPARE(users(), 3);
            QCOMPARE(timesOf(m_pat), 2);
            return;
        }
        // On yes, Pat and both of Pat's times are gone. The list no longer shows Pat, and the
        // screen returns to idle with its boxes disabled.
        QCOMPARE(users(), 2);
        QCOMPARE(timesOf(m_pat), 0); // on every project, invoiced too
        QCOMPARE(listed(), (QStringList{"Administrator, System", "Jones, Cy"}));
        QCOMPARE(state().intEditMode, qint16(0));
        QVERIFY(!box("txtFirstName")->isEnabled());
    }

    // A database failure during Delete or OK is reported under the handler's name; nothing is
    // half done and the screen goes on as it was.
    void failedDeleteLeavesTheUserAndAllTheirTimes()
    {
        TR_REQUIRE_ENGINE();
        select("Brown, Pat");
        // Only deleting from "User Details" is refused. Pat's two times are still there
        // afterwards, so deleting the times does not stay done on its own.
        refuse("DELETE", "User Details", true);
        m_boxes->answers.enqueue(platform::Answer::Yes);
        button("btnDelete")->click();
        // The failure is reported once, under the Delete handler's name; Pat stays loaded and
        // selected.
        QCOMPARE(m_watch->takePlaces(), QStringList{"frmUserMaintenance.btnDelete_Click"});
        QCOMPARE(users(), 3);
        QCOMPARE(timesOf(m_pat), 2);
        QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Pat"));
        QCOMPARE(list()->selectedItems().value(0)->text(0), QStringLiteral("Brown, Pat"));
        refuse("DELETE", "User Details", false);
        // A fresh Yes is queued, because the first was used up by the failed attempt.
        m_boxes->answers.enqueue(platform::Answer::Yes);
        button("btnDelete")->click();
        QCOMPARE(users(), 2);
        QCOMPARE(timesOf(m_pat), 0);
    }

    // The UPDATE that OK runs is refused. The screen stays in mode 2, keeping "Jonas" in the box
    // and Cy selected in the list. Once the trigger is dropped, OK writes "Jonas" and returns to
    // mode 0.
    void failedOkKeepsTheUserOnTheScreen()
    {
        TR_REQUIRE_ENGINE();
        select("Jones, Cy");
        typeAndLeave(box("txtLastName"), "Jonas");
        refuse("UPDATE", "User Details", true);
        button("btnOK")->click();
        QCOMPARE(m_watch->takePlaces(), QStringList{"frmUserMaintenance.btnOK_Click"});
        QCOMPARE(state().intEditMode, qint16(2));
        QCOMPARE(box("txtLastName")->text(), QStringLiteral("Jonas"));
        QCOMPARE(list()->selectedItems().value(0)->text(0), QStringLiteral("Jones, Cy"));
        refuse("UPDATE", "User Details", false);
        button("btnOK")->click();
        QCOMPARE(m_office
                     ->scalar("SELECT \"strLastName\" FROM \"User Details\" WHERE "
                              "\"lngUserID\" = ?",
                              {m_cy})
                     .toString(),
                 QStringLiteral("Jonas"));
        QCOMPARE(state().intEditMode, qint16(0));
    }

    // Cancel restores the values from the last load: "Cyril" goes back to "Cy", and the level
    // index goes from 3 back to Cy's 2. The edited record matches the saved one again.
    void cancelShowsTheLastLoad()
    {
        TR_REQUIRE_ENGINE();
        select("Jones, Cy");
        typeAndLeave(box("txtFirstName"), "Cyril");
        levels()->setCurrentIndex(3);
        button("btnCancel")->click();
        QCOMPARE(box("txtFirstName")->text(), QStringLiteral("Cy"));
        QCOMPARE(levels()->currentIndex(), 2);
        QCOMPARE(state().usrEdit, state().usrSaved);
    }

    void columnClicksSortByAbbreviation()
    {
        TR_REQUIRE_ENGINE();
        // Emitted as if the abbreviation header were clicked. The first click sorts ascending
        // (ADM, CJ, PB) and the second reverses it.
        emit list()->header()->sectionClicked(1);
        QCOMPARE(listed(1), (QStringList{"ADM", "CJ", "PB"}));
        emit list()->header()->sectionClicked(1);
        QCOMPARE(listed(1), (QStringList{"PB", "CJ", "ADM"}));
    }
};

TR_WIDGETS_TEST_MAIN(TestUserMaintenance)
#include "test_userMaintenance.moc"
