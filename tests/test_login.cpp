// Logging in and out, the access rights of the security levels and the password change, on the
// real main window with the real login screens.

#include "app/gui/frmMDIMain.h"
#include "app/gui/shell.h"
#include "app/gui/startup.h"
#include "security/clsMD5.h"
#include "security/gui/frmPassword.h"
#include "security/gui/frmSetPassword.h"
#include "settings/iniCode.h"
#include "store/commands.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeWidget>

using testing::child;
using testing::ModalDriver;
using testing::TestOffice;
using testing::trigger;

namespace {

// Passwords are stored as this MD5 digest, so the tests compare the stored strPassword with
// digest(text).
QString digest(const QString& text)
{
    return clsMD5().MD5(text);
}

// Picks the user shown as `listed` ("Smith, Ann") in the login screen's list.
void pick(QWidget* login, const QString& listed)
{
    // Finds the exact text in column 0 of lvwUsers. qFatal stops the whole run if the name is
    // missing, because the steps after it would be meaningless.
    auto* list = child<QTreeWidget>(login, "lvwUsers");
    const auto found = list->findItems(listed, Qt::MatchExactly, 0);
    if (found.isEmpty())
        qFatal("%s is not listed", qPrintable(listed));
    // The login screen acts on the current item; noUserPickedClosesTheScreen covers the case with
    // none.
    list->setCurrentItem(found.first());
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // The watch fails the test on any error report or program end it has not been asked to take,
    // so each test must take what it expects.
    std::unique_ptr<testing::FailureWatch> m_watch;
    // Time moves half a second at each read, so the splash screen does not hold a test up.
    testing::SteppingClock m_clock{500};
    // Bob's stored digest is that of "8461", the default password text used in the reminder tests;
    // Cy's empty digest means no password.
    qint32 m_ann = 0; // level 1, password "apple"
    qint32 m_bob = 0; // level 2, still the default password
    qint32 m_cy = 0;  // level 3, no password yet

    // The main window exists only after init has called globalCode::initialise.
    frmMDIMain& main() { return *globalCode::mainWindow(); }

    // Counts this user's rows in "Users Logged In", with the id bound as a parameter.
    int loginRows(qint32 user)
    {
        return m_office
            ->scalar("SELECT count(*) FROM \"Users Logged In\" WHERE \"lngUserID\" = ?", {user})
            .toInt();
    }

    // Opens the login screen, picks a user, presses Login and answers the password prompt.
    void login(const QString& listed, const QString& password)
    {
        // Both drivers are set up before doNavigation, so each is waiting when its window appears.
        // The password prompt only appears after the login screen's Login click.
        ModalDriver prompt("frmPassword", [password](QWidget* w) {
            child<QLineEdit>(w, "txtPassword")->setText(password);
            child<QPushButton>(w, "btnOK")->click();
        });
        ModalDriver screen("frmLogin", [listed](QWidget* w) {
            pick(w, listed);
            child<QPushButton>(w, "btnLogin")->click();
        });
        main().doNavigation("Login");
        // This only checks that the login screen was reached; the outcome of the login is left to
        // the caller's checks.
        QVERIFY(screen.acted());
    }

    // A trigger that makes the database refuse every new login row, or takes it away again.
    void refuseLoginRows(bool refuse)
    {
        // PostgreSQL needs a trigger function of its own and names the table in DROP TRIGGER. The
        // other branch uses SQLite's RAISE(ABORT) inside the trigger body.
        const bool pg = testing::onPostgreSQL();
        if (!refuse) {
            m_office->execute(pg ? "DROP TRIGGER \"Refuse logins\" ON \"Users Logged In\""
                                 : "DROP TRIGGER \"Refuse logins\"");
            return;
        }
        if (pg) {
            m_office->execute("CREATE FUNCTION refuse_logins() RETURNS trigger LANGUAGE plpgsql AS "
                              "$$BEGIN RAISE EXCEPTION 'logins are refused'; END$$");
            m_office->execute("CREATE TRIGGER \"Refuse logins\" BEFORE INSERT ON \"Users Logged "
                              "In\" FOR EACH ROW EXECUTE FUNCTION refuse_logins()");
        } else {
            m_office->execute("CREATE TRIGGER \"Refuse logins\" BEFORE INSERT ON \"Users Logged "
                              "In\" BEGIN SELECT RAISE(ABORT, 'logins are refused'); END");
        }
    }

    // Keys come in navigationKeys() order, so each expected list must follow that order.
    QStringList enabledButtons()
    {
        QStringList on;
        for (const QString& key : frmMDIMain::navigationKeys())
            if (main().toolButton(key)->isEnabled())
                on << key;
        return on;
    }

    // Only these four menu items are checked; mnuPassword is checked on its own in the tests.
    QStringList enabledMenuItems()
    {
        QStringList on;
        for (const char* name :
             {"mnuProjectMaintenance", "mnuUserMaintenance", "mnuTimesheet", "mnuReporting"})
            if (main().menuItem(name)->isEnabled())
                on << name;
        return on;
    }

private slots:
    // Every test gets a fresh office, message recorder and failure watch. The stepping clock is
    // installed before anything can read the time.
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        platform::setClock(&m_clock);
        // Without an engine there are no users and no main window; passwordBoxesShowStars is the
        // one test here that needs neither.
        if (!testing::engineAvailable())
            return;
        m_ann = m_office->insertUser("Ann", "Smith", "AS", 1, digest("apple"));
        m_bob = m_office->insertUser("Bob", "Adams", "BA", 2, digest("8461"));
        m_cy = m_office->insertUser("Cy", "Jones", "CJ", 3, QString());
        // initialise runs only after the users exist, and the main window it makes is what main()
        // returns.
        globalCode::initialise();
    }

    // The program is released while the office still exists. The watch goes next, still inside
    // this test, so anything it was not asked to take fails this test and not a later one.
    void cleanup()
    {
        globalCode::releaseProgram();
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        testing::resetHooks();
    }

    void nobodyLoggedInOpensOnlyLoginAndOptions()
    {
        TR_REQUIRE_ENGINE();
        // With nobody logged in, only Login and Options are enabled, and no menu item is.
        QCOMPARE(enabledButtons(), (QStringList{"Login", "Options"}));
        QCOMPARE(enabledMenuItems(), QStringList());
        QCOMPARE(main().toolButton("timeSheet")->toolTip(),
                 QStringLiteral("No authorisation to view the timesheet"));
        QVERIFY(!main().menuItem("mnuPassword")->isEnabled());
        QCOMPARE(main().windowTitle(), QStringLiteral("Tallyroll Lite"));
    }

    void levelsDecideTheScreens_data()
    {
        // For each level, the expected enabled buttons (in navigationKeys() order) and menu items.
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("items");
        const QStringList none{"Login", "Options"};
        // Levels 0 and 5 open nothing beyond Login and Options, so only levels 1 to 3 reach any
        // screen.
        QTest::newRow("level 0") << 0 << none << QStringList();
        QTest::newRow("level 1") << 1 << QStringList{"Login", "timeSheet", "Options"}
                                 << QStringList{"mnuTimesheet"};
        QTest::newRow("level 2") << 2
                                 << QStringList{"Login", "projectMaintenance", "userMaintenance",
                                                "timeSheet", "Options"}
                                 << QStringList{"mnuProjectMaintenance", "mnuUserMaintenance",
                                                "mnuTimesheet"};
        QTest::newRow("level 3") << 3 << QStringList{"Login", "timeSheet", "reporting", "Options"}
                                 << QStringList{"mnuTimesheet", "mnuReporting"};
        QTest::newRow("level 5") << 5 << none << QStringList();
    }
    void levelsDecideTheScreens()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, level);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, items);
        // The user and level are set directly rather than by logging in, and enableToolBar reads
        // them.
        state().usrCurrent.lngUserID = m_ann;
        state().usrCurrent.bytSecurityLevel = quint8(level);
        main().enableToolBar();
        main().enableToolBar(); // twice is the same as once
        QCOMPARE(enabledButtons(), buttons);
        QCOMPARE(enabledMenuItems(), items);
        // A button's tooltip starts with "No authorisation" exactly when its level keeps it
        // disabled.
        for (const QString& key : frmMDIMain::navigationKeys())
            QCOMPARE(main().toolButton(key)->toolTip().startsWith("No authorisation"),
                     !buttons.contains(key));

        // Navigation itself refuses what the level does not allow, whatever asks for it.
        int opened = 0;
        // registerScreen hands back the previous factory, which is put back at the end. The
        // counting factory shows whether navigation passed the level check.
        const auto previous = shell::registerScreen("reporting", [&opened](MainFrame&) -> QWidget* {
            ++opened;
            auto* w = new QWidget;
            w->setObjectName("frmReport");
            return w;
        });
        // Calling doNavigation directly bypasses the button, so the refusal must come from
        // navigation itself.
        main().doNavigation("reporting");
        QCOMPARE(opened, buttons.contains("reporting") ? 1 : 0);
        shell::registerScreen("reporting", previous);
    }

    void rightPasswordLogsIn()
    {
        TR_REQUIRE_ENGINE();
        login("Smith, Ann", "apple");
        QCOMPARE(state().usrCurrent.lngUserID, m_ann);
        // The title carries the first name, last name and abbreviation of the user logged in.
        QCOMPARE(main().windowTitle(),
                 QStringLiteral("Tallyroll Lite (Logged in User: Ann Smith AS)"));
        QCOMPARE(loginRows(m_ann), 1);
        // Exactly one row exists in the whole table, so logging in wrote no row for anyone else.
        QCOMPARE(m_office->scalar("SELECT count(*) FROM \"Users Logged In\"").toInt(), 1);
        QVERIFY(main().menuItem("mnuPassword")->isEnabled());
        QCOMPARE(enabledButtons(), (QStringList{"Login", "timeSheet", "Options"}));
        QVERIFY(m_boxes->shown.isEmpty());
    }

    void defaultPasswordIsRemindedOnce()
    {
        TR_REQUIRE_ENGINE();
        // DefaultPassword is written as "8461", the text behind Bob's stored digest. Logging in
        // with it shows exactly one reminder box and still logs him in.
        iniCode::writeINIFile("default", "DefaultPassword", "8461");
        login("Adams, Bob", "8461");
        QCOMPARE(
            m_boxes->texts(),
            QStringList{
                "This user has the default password of 8461 , change it at the first opportunity"});
        QCOMPARE(state().usrCurrent.lngUserID, m_bob);
        QCOMPARE(loginRows(m_bob), 1);
    }

    // Where the settings cannot be written, the default password is still the built-in one: an
    // empty password never logs in.
    void unwritableFolderKeepsTheBuiltInDefaultPassword()
    {
        TR_REQUIRE_ENGINE();
        // Settings cannot be written under this folder, so writes show "Error Writing …" boxes,
        // which the lambda below drops. Dee is added through clsUser, not the fixture, so her
        // password is whatever addUser gives her.
        platform::setProgramFolder(testing::unwritableFolder(m_office->folder()));
        clsUser dee;
        dee.clear();
        dee.strFirstName = "Dee";
        dee.strLastName = "Lee";
        dee.strAbbreviation = "DL";
        dee.bytSecurityLevel = 1;
        dee.addUser();
        // Drops the write-error boxes and empties shown, so each comparison sees only the latest
        // login's boxes.
        const auto shownExceptErrorWriting = [this] {
            QStringList texts = m_boxes->texts();
            texts.removeIf([](const QString& t) { return t.startsWith("Error Writing "); });
            m_boxes->shown.clear();
            return texts;
        };

        login("Lee, Dee", "");
        QCOMPARE(shownExceptErrorWriting(), QStringList{"Incorrect Password"});
        QCOMPARE(state().usrCurrent.lngUserID, 0);

        // "8461" logs Dee in with the reminder box, which shows that the built-in default is
        // "8461" when no settings could be written.
        login("Lee, Dee", "8461");
        QCOMPARE(
            shownExceptErrorWriting(),
            QStringList{
                "This user has the default password of 8461 , change it at the first opportunity"});
        QCOMPARE(state().usrCurrent.strLastName, QStringLiteral("Lee"));
    }

    // A database given the empty text's digest by an older fault still refuses an empty password:
    // no password the rules allow is empty.
    void emptyPasswordNeverLogsIn()
    {
        TR_REQUIRE_ENGINE();
        // Eve's stored digest is that of the empty text, the case the empty-password refusal must
        // still catch.
        m_office->insertUser("Eve", "Empty", "EE", 4, digest(""));
        login("Empty, Eve", "");
        QCOMPARE(m_boxes->texts(), QStringList{"Incorrect Password"});
        QCOMPARE(state().usrCurrent.lngUserID, 0);
        QCOMPARE(m_office->scalar("SELECT count(*) FROM \"Users Logged In\"").toInt(), 0);
    }

    void wrongPasswordWritesNothingAndShowsTheListAgain()
    {
        TR_REQUIRE_ENGINE();
        // A wrong password shows one box, titled and worded "Incorrect Password", and writes no
        // login row.
        login("Smith, Ann", "pear");
        QCOMPARE(m_boxes->texts(), QStringList{"Incorrect Password"});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Incorrect Password"));
        QCOMPARE(state().usrCurrent.lngUserID, 0);
        QCOMPARE(m_office->scalar("SELECT count(*) FROM \"Users Logged In\"").toInt(), 0);
        // The login screen is back, not blocking the main window, with Ann still picked.
        QWidget* again = main().openedScreen("Login");
        QVERIFY(again && again->isVisible());
        // The reopened screen is not modal, so the test drives it directly below instead of
        // through a ModalDriver.
        QVERIFY(!again->isModal());
        QCOMPARE(child<QTreeWidget>(again, "lvwUsers")->currentItem()->text(0),
                 QStringLiteral("Smith, Ann"));

        // The user who cannot log in yet: no password typed matches an empty digest.
        ModalDriver prompt("frmPassword",
                           [](QWidget* w) { child<QPushButton>(w, "btnOK")->click(); });
        // Login is clicked on the open screen, because doNavigation would first log out and reopen
        // it.
        pick(again, "Jones, Cy");
        child<QPushButton>(again, "btnLogin")->click();
        QCOMPARE(state().usrCurrent.lngUserID, 0);
        // The prompt is answered with an empty box. Cy's empty stored digest matches nothing, so a
        // second "Incorrect Password" box is the only change.
        QCOMPARE(m_boxes->shown.size(), 2);
    }

    void noUserPickedClosesTheScreen()
    {
        TR_REQUIRE_ENGINE();
        // Pressing Login with no user picked closes the screen. QTRY_VERIFY waits because the
        // close may only take effect after events are processed.
        ModalDriver screen("frmLogin",
                           [](QWidget* w) { child<QPushButton>(w, "btnLogin")->click(); });
        main().doNavigation("Login");
        QVERIFY(screen.acted());
        QTRY_VERIFY(!main().openedScreen("Login"));
        QCOMPARE(state().usrCurrent.lngUserID, 0);
    }

    void alreadyLoggedInAsksFirst_data()
    {
        QTest::addColumn<bool>("restarting");
        // With goneMeanwhile, onShow deletes every login row while the question is on screen.
        QTest::addColumn<bool>("goneMeanwhile"); // another desk removes the row while asking
        QTest::newRow("No") << false << false;
        QTest::newRow("Yes") << true << false;
        QTest::newRow("Yes, the old row gone meanwhile") << true << true;
    }
    void alreadyLoggedInAsksFirst()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, restarting);
        QFETCH(bool, goneMeanwhile);
        m_office->insertLogin(m_ann);
        if (goneMeanwhile)
            m_boxes->onShow = [this](const platform::MessageBoxRequest&) {
                m_office->execute("DELETE FROM \"Users Logged In\"");
            };
        // The answer is queued before the login, and the recorder gives it to the question box.
        m_boxes->answers.enqueue(restarting ? platform::Answer::Yes : platform::Answer::No);
        login("Smith, Ann", "apple");
        QCOMPARE(m_boxes->shown.size(), 1);
        const platform::MessageBoxRequest& asked = m_boxes->shown.first();
        QCOMPARE(asked.text,
                 QStringLiteral("Ann Smith is already logged into Tallyroll Tovrik\nAre you "
                                "restarting after an abnormal exit from Tallyroll Lite?"));
        QCOMPARE(asked.title, QStringLiteral("Tallyroll Tovrik"));
        QCOMPARE(asked.icon, platform::Icon::Question);
        QCOMPARE(asked.buttons, platform::Buttons::YesNo);
        // No keeps the old row, and Yes leaves one new row even when the old one was already gone;
        // the watch would fail the test on any report.
        QCOMPARE(loginRows(m_ann), 1); // the old row (No) or the new one (Yes)
        QCOMPARE(state().usrCurrent.lngUserID, restarting ? m_ann : 0);
        QCOMPARE(main().windowTitle().contains("Ann Smith"), restarting);
    }

    // The database refuses the login row: the user is told why and nobody is logged in, with
    // nothing half done that a later action would trip over.
    void refusedLoginRowLogsNobodyIn_data()
    {
        QTest::addColumn<bool>("oldRow"); // Ann still has a row and answers Yes
        QTest::newRow("first login") << false;
        QTest::newRow("restarting after an abnormal exit") << true;
    }
    void refusedLoginRowLogsNobodyIn()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, oldRow);
        if (oldRow)
            m_office->insertLogin(m_ann);
        // The trigger makes the insert of the new login row fail inside the database, after the
        // password was accepted.
        refuseLoginRows(true);
        login("Smith, Ann", "apple");

        // The failure is reported under frmLogin.doLogin and carries the database's own message.
        QCOMPARE(m_watch->errors.places(), QStringList{"frmLogin.doLogin"});
        QVERIFY2(m_watch->errors.reports.first().description.contains("logins are refused"),
                 qPrintable(m_watch->errors.reports.first().description));
        // Taking the report stops the watch from failing the test at cleanup.
        m_watch->takePlaces();
        QCOMPARE(state().usrCurrent.lngUserID, 0);
        QCOMPARE(main().windowTitle(), QStringLiteral("Tallyroll Lite"));
        // Nothing of the login stays half done: title, buttons, menu and rows are all back as if
        // nobody had logged in.
        QCOMPARE(enabledButtons(), (QStringList{"Login", "Options"}));
        QVERIFY(!main().menuItem("mnuPassword")->isEnabled());
        QCOMPARE(loginRows(m_ann), 0);
        QTRY_VERIFY(!main().openedScreen("Login"));
        // The next query finds nobody logged in, so no lost login ends the program.
        globalCode::getRecordset(state().commands.cmdUsersByName).close();
        // getRecordset would end the program on a lost login, so an end count of 0 shows that it
        // finds nobody logged in.
        QCOMPARE(m_watch->ends.ends, 0);

        // Once the database takes logins again, the same login goes through.
        refuseLoginRows(false);
        // Once the trigger is dropped, the same login succeeds, so the refusal left no state
        // behind that blocks it.
        login("Smith, Ann", "apple");
        QCOMPARE(state().usrCurrent.lngUserID, m_ann);
        QCOMPARE(loginRows(m_ann), 1);
    }

    void openingTheLoginScreenLogsOut()
    {
        TR_REQUIRE_ENGINE();
        // Ann is logged in first, so opening the screen has a login to undo before btnExit closes
        // it.
        login("Smith, Ann", "apple");
        QCOMPARE(loginRows(m_ann), 1);
        ModalDriver screen("frmLogin",
                           [](QWidget* w) { child<QPushButton>(w, "btnExit")->click(); });
        main().doNavigation("Login");
        QVERIFY(screen.acted());
        // Opening the login screen removed Ann's row and cleared the current user, even though no
        // one logged in again.
        QCOMPARE(loginRows(m_ann), 0);
        QCOMPARE(state().usrCurrent.lngUserID, 0);
        QCOMPARE(main().windowTitle(), QStringLiteral("Tallyroll Lite"));
        QVERIFY(!main().menuItem("mnuPassword")->isEnabled());
        QCOMPARE(enabledButtons(), (QStringList{"Login", "Options"}));
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("retype");
        QTest::addColumn<QString>("refusal"); // "" when accepted
        QTest::newRow("accepted") << "apple"
                                  << "Pear42"
                                  << "Pear42"
                                  << "";
        // Four zeros are accepted, so the digit 0 is allowed in a new password.
        QTest::newRow("four zeros") << "apple"
                                    << "0000"
                                    << "0000"
                                    << "";
        // Ten characters is the longest accepted length, matching the new box's maxLength of 10.
        QTest::newRow("exactly ten") << "apple"
                                     << "abcdefghij"
                                     << "abcdefghij"
                                     << "";
        QTest::newRow("wrong old password") << "appel"
                                            << "Pear42"
                                            << "Pear42"
                                            << "Type in your old password correctly";
        // The retyped password must match exactly, case included.
        QTest::newRow("differs in case") << "apple"
                                         << "Pear42"
                                         << "pear42"
                                         << "Passwords do not match";
        // Two characters is below the three-character minimum.
        QTest::newRow("too short")
            << "apple"
            << "ab"
            << "ab"
            << "The new password is too short, password must be between 3-10 characters";
        QTest::newRow("space")
            << "apple"
            << "my pass"
            << "my pass"
            << "The password contains invalid characters, valid characters are 1-9, A-Z, and a-z";
    }
    void passwordChange()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, retype);
        QFETCH(QString, refusal);
        login("Smith, Ann", "apple");
        // User maintenance holds the same user: its copy follows the change.
        state().usrEdit.loadUser(m_ann);
        // User maintenance's copies hold Ann too, so the test can check that both follow the new
        // digest.
        state().usrEdit.copyUser(state().usrSaved);

        bool stillOpenAfterRefusal = false;
        ModalDriver dialog("frmSetPassword", [&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Change Old Password"));
            QVERIFY(child<QLineEdit>(w, "txtOldPassword")->isEnabled());
            // maxLength 10 means no row can type a longer password.
            QCOMPARE(child<QLineEdit>(w, "txtNewPassword")->maxLength(), 10);
            QCOMPARE(child<QLineEdit>(w, "txtRetype")->echoMode(), QLineEdit::Password);
            child<QLineEdit>(w, "txtOldPassword")->setText(oldPassword);
            child<QLineEdit>(w, "txtNewPassword")->setText(newPassword);
            child<QLineEdit>(w, "txtRetype")->setText(retype);
            child<QPushButton>(w, "btnOK")->click();
            // Whether the dialog is still visible after OK shows that a refusal keeps it open;
            // close() then ends it in both cases so that trigger returns.
            stillOpenAfterRefusal = w->isVisible();
            w->close();
        });
        // The password change is reached through the menu action, as a logged-in user would reach
        // it.
        trigger(main().menuItem("mnuPassword"));
        QVERIFY(dialog.acted());
        const QString stored =
            m_office
                ->scalar("SELECT \"strPassword\" FROM \"User Details\" WHERE \"lngUserID\" = ?",
                         {m_ann})
                .toString();
        // Accepted: no message, and the table plus all three in-memory copies hold the new digest.
        if (refusal.isEmpty()) {
            QVERIFY(m_boxes->shown.isEmpty());
            QCOMPARE(stored, digest(newPassword));
            QCOMPARE(state().usrCurrent.strMD5, digest(newPassword));
            QCOMPARE(state().usrEdit.strMD5, digest(newPassword));
            QCOMPARE(state().usrSaved.strMD5, digest(newPassword));
        } else {
            // Refused: one "Password Error" box with the row's text, the dialog stays open, and
            // the old "apple" digest is kept.
            QCOMPARE(m_boxes->texts(), QStringList{refusal});
            QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Password Error"));
            QVERIFY(stillOpenAfterRefusal);
            QCOMPARE(stored, digest("apple"));
            QCOMPARE(state().usrCurrent.strMD5, digest("apple"));
        }
    }

    // Every password box shows "*" for each character typed, under every style.
    void passwordBoxesShowStars_data()
    {
        QTest::addColumn<QString>("style");
        // One row for each style this Qt build provides.
        for (const QString& key : QStyleFactory::keys())
            QTest::newRow(qPrintable(key)) << key;
    }
    void passwordBoxesShowStars()
    {
        QFETCH(QString, style);
        const QString before = QApplication::style()->name();
        QApplication::setStyle(style);
        // The guard puts the earlier style back when the function leaves, even after a failed
        // QCOMPARE.
        const auto restore = qScopeGuard([before] { QApplication::setStyle(before); });
        frmPassword prompt;
        frmSetPassword change;
        QStringList boxes;
        // Every password-mode box of both dialogs is checked, in findChildren order; the final
        // list proves that all four were found.
        for (QWidget* dialog : {static_cast<QWidget*>(&prompt), static_cast<QWidget*>(&change)})
            for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
                if (box->echoMode() != QLineEdit::Password)
                    continue;
                boxes << box->objectName();
                // Three characters must show as "***", so "*" is the mask under every style.
                box->setText("ab1");
                QCOMPARE(box->displayText(), QStringLiteral("***"));
            }
        QCOMPARE(boxes,
                 (QStringList{"txtPassword", "txtOldPassword", "txtNewPassword", "txtRetype"}));
    }

    void userWithoutPasswordIsNotAskedForAnOldOne()
    {
        TR_REQUIRE_ENGINE();
        clsUser cy;
        // Cy is loaded directly, not logged in; his empty digest is what makes the form skip the
        // old password.
        cy.loadUser(m_cy);
        ModalDriver dialog("frmSetPassword", [](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Enter New Password"));
            QVERIFY(!child<QLineEdit>(w, "txtOldPassword")->isEnabled());
            child<QLineEdit>(w, "txtNewPassword")->setText("abc");
            child<QLineEdit>(w, "txtRetype")->setText("abc");
            child<QPushButton>(w, "btnOK")->click();
        });
        // The form is parented to the main window and shown through displayPasswordForm.
        frmSetPassword form(&main());
        form.displayPasswordForm(cy);
        QVERIFY(dialog.acted());
        QCOMPARE(
            m_office
                ->scalar("SELECT \"strPassword\" FROM \"User Details\" WHERE \"lngUserID\" = ?",
                         {m_cy})
                .toString(),
            digest("abc"));
        // And now Cy can log in with it.
        login("Jones, Cy", "abc");
        // The stored digest of "abc" now lets Cy log in with that password.
        QCOMPARE(state().usrCurrent.lngUserID, m_cy);
    }
};

TR_WIDGETS_TEST_MAIN(TestLogin)
#include "test_login.moc"
