// The application shell: start-up and its splash screen, the main window's placement, navigation
// between screens, the end of the program and the last guard of the event handlers.

#include "app/gui/application.h"
#include "app/gui/frmMDIMain.h"
#include "app/gui/frmSplash.h"
#include "app/gui/shell.h"
#include "app/gui/startup.h"
#include "app/placement.h"
#include "errors/gui/frmErrorHandler.h"
#include "settings/contacts.h"
#include "settings/iniCode.h"
#include "settings/profile_file.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <functional>
#include <memory>

using testing::child;
using testing::ModalDriver;
using testing::SteppingClock;
using testing::TestOffice;
using testing::trigger;

namespace {

// Walks every top-level widget and answers true only when one carries this object name and is
// visible, so a window that exists but is hidden or closed counts as not shown.
bool isShown(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return true;
    return false;
}

QString settingsText()
{
    QFile f(iniCode::settingsFilePath());
    // An unreadable or missing settings file yields an empty string, so a test comparing against
    // expected keys then fails on the content instead of throwing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString userSetting(const char* key)
{
    // Every placement key lives in the UserSettings section, so this is the reader for Left, Top,
    // Width, Height and WindowState.
    return iniCode::readINIFile(QStringLiteral("UserSettings"), QString::fromLatin1(key));
}

double dpiX()
{
    // Logical dots per inch of the primary screen, the factor between pixels and the 1/1440-inch
    // units the settings store; a value of 96 makes 15 units one pixel.
    return QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}
double dpiY()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

// The main window's first placement: 9540 by 6030 units of 1/1440 inch, centred on the screen.
QRect initialGeometry()
{
    // Worked at 96 dpi: 9540 * 96 / 1440 = 636 and 6030 * 96 / 1440 = 402, the same 636 by 402
    // size used in the placement rows below; at other resolutions qRound takes the nearest whole
    // pixel.
    QRect g(0, 0, qRound(9540 * dpiX() / 1440.0), qRound(6030 * dpiY() / 1440.0));
    // Centring on the available geometry keeps the window off the areas the desktop reserves for
    // itself.
    g.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    return g;
}

// A screen that counts how often it was made and closed.
struct ScreenLog
{
    // Counts keyed by object name: made rises once per factory call, closed once per close event
    // delivered, so a reload shows as made 2 and closed 1.
    QHash<QString, int> made;
    QHash<QString, int> closed;
};

// A top-level widget that names itself and adds to the shared log each time a close event reaches
// it.
class FakeScreen : public QWidget
{
public:
    FakeScreen(const QString& name, ScreenLog* log)
        : m_log(log)
    {
        setObjectName(name);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Counted before the base handler runs, so the count rises for every close event
        // delivered, whatever happens to the widget afterwards.
        ++m_log->closed[objectName()];
        QWidget::closeEvent(event);
    }

private:
    // Not owned; it points at the test's own log, which lives as long as the test object.
    ScreenLog* m_log;
};

// The same counting as FakeScreen but as a dialog with a parent, used for the Login and Options
// keys so that they open over the main frame window.
class FakeDialog : public QDialog
{
public:
    FakeDialog(const QString& name, ScreenLog* log, QWidget* parent)
        : QDialog(parent)
        , m_log(log)
    {
        setObjectName(name);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++m_log->closed[objectName()];
        QDialog::closeEvent(event);
    }

private:
    ScreenLog* m_log;
};

// Pairs of navigation key and the object name its screen gets; registerFakeScreens and two data
// functions read the same table, so adding a row adds a screen and a test row together.
const char* const ScreenNames[][2] = {
    {"Login", "frmLogin"},
    {"projectMaintenance", "frmProjectMaintenance"},
    {"userMaintenance", "frmUserMaintenance"},
    {"timeSheet", "frmTimeSheetNew"},
    {"reporting", "frmReport"},
    {"Options", "frmOptions"},
};

// An object whose handler of user events fails.
class FailingHandler : public QObject
{
public:
    using QObject::QObject;
    // Raised before the throw, so it still counts events whose handling failed.
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        // Only user events fail; every other event type takes the base path, so construction and
        // destruction of the object go on as usual.
        if (event->type() == QEvent::User) {
            ++handled;
            // The throw leaves the event handler, so whatever delivers the event must catch it for
            // the test to see a report rather than a crash.
            throw Failure(5, QStringLiteral("Invalid procedure call"));
        }
        return QObject::event(event);
    }
};

class FailingBox : public QWidget
{
protected:
    // Every key press throws, carrying the number 13 the test checks.
    void keyPressEvent(QKeyEvent*) override { throw Failure(13, QStringLiteral("Type mismatch")); }
};

} // namespace

// Qt Test runs init before and cleanup after each private slot, so every test function gets a
// fresh office, fresh recorders, a fresh clock and an empty screen log.
class TestShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    // Records the message boxes the program shows and hands out queued answers, so no box waits
    // for a user.
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // A failure nobody expected is recorded here, not shown in a window that waits for a user.
    std::unique_ptr<testing::FailureWatch> m_watch;
    // Installed as the program's clock through platform::setClock, so replacing it also means
    // installing the new one.
    std::unique_ptr<SteppingClock> m_clock;
    // Reset in init and shared with the registered screens by pointer.
    ScreenLog m_log;

    // Starts the program; false when it ended instead.
    bool start()
    {
        // The program signals an end during start-up by throwing ProgramEnded, which this turns
        // into false, as the missing-database test relies on.
        try {
            globalCode::initialise();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    // Ends the program the way closing the main window does, without the placement.
    void stop()
    {
        // exitApplication ends by throwing ProgramEnded; swallowing it lets the test go on to
        // count the end through the failure watch.
        try {
            globalCode::exitApplication();
        } catch (const ProgramEnded&) {
        }
    }

    frmMDIMain& main()
    {
        // A missing main window becomes a runtime_error, so a test that expects the window open
        // fails instead of dereferencing null.
        frmMDIMain* w = globalCode::mainWindow();
        if (!w)
            throw std::runtime_error("the main window is not open");
        return *w;
    }

    void registerFakeScreens()
    {
        // One factory per row of ScreenNames; registering under a key that already has a factory
        // puts this one in its place.
        for (const auto& screen : ScreenNames) {
            const QString key = QString::fromLatin1(screen[0]);
            const QString name = QString::fromLatin1(screen[1]);
            // Key and name are captured by value, so each factory keeps its own row after the loop
            // moves on; this is captured too, so the factory writes into this test's log.
            shell::registerScreen(key, [this, key, name](MainFrame& main) -> QWidget* {
                ++m_log.made[name];
                // Login and Options become dialogs parented to the frame window; every other key
                // gets a widget with no parent, which the main frame then places itself.
                if (key == QLatin1String("Login") || key == QLatin1String("Options"))
                    return new FakeDialog(name, &m_log, main.frameWindow());
                // No parent here: where the screen ends up, work area or own window, is decided by
                // the main frame.
                return new FakeScreen(name, &m_log);
            });
        }
    }

    // Logs a Super User in at this desk, as a login does, so that every screen may open.
    void signIn()
    {
        // Both the database rows and the in-memory user are set, so access checks that read either
        // one see a logged-in user at security level 4.
        ProgramState& s = state();
        s.usrCurrent.lngUserID = m_office->insertUser(
            QStringLiteral("Sam"), QStringLiteral("Super"), QStringLiteral("SS"), 4);
        s.usrCurrent.bytSecurityLevel = 4;
        // The login row ties the new user ID to this desk, as the ending tests show by counting
        // rows in Users Logged In.
        m_office->insertLogin(s.usrCurrent.lngUserID);
    }

    // Navigates; a login dialog that opens is closed again.
    void navigate(const QString& key)
    {
        // The driver lives only for this call, so it handles a login dialog raised by this
        // navigation and nothing later.
        ModalDriver closeLogin(QStringLiteral("frmLogin"), [](QWidget*) {});
        main().doNavigation(key);
    }

    int madeInTotal() const
    {
        // Sums over every screen name, so 0 means no factory ran at all.
        int n = 0;
        for (int count : m_log.made)
            n += count;
        return n;
    }

private slots:
    void init()
    {
        // A fresh office per test keeps the database and settings of one test from reaching the
        // next.
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        m_clock = std::make_unique<SteppingClock>(250);
        // The global clock points at this object, so it must stay alive until the program is
        // released.
        platform::setClock(m_clock.get());
        // Clears both counters so each test starts from zero made and zero closed.
        m_log = ScreenLog();
    }

    void cleanup()
    {
        // The program is released first, while the office, recorders, watch and clock it may still
        // touch exist; the clock goes last.
        globalCode::releaseProgram();
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        testing::resetHooks();
        m_clock.reset();
    }

    // ---- start-up ---------------------------------------------------------------------------

    void splashStaysUpAtLeastOneSecond()
    {
        TR_REQUIRE_ENGINE();
        // Assigning m_clock destroys the clock installed in init, so the new one is installed at
        // once before anything reads the clock.
        m_clock = std::make_unique<SteppingClock>(7);
        platform::setClock(m_clock.get());
        struct Read
        {
            qint64 tick;
            bool splash;
            bool connected;
        };
        QList<Read> reads;
        // Each clock read records the tick, whether the splash is shown and whether the database
        // is open, which gives a timeline of start-up.
        m_clock->onRead = [&reads](qint64 tick) {
            bool connected = false;
            // Before start-up has built its state, asking for the connection throws Failure; that
            // case counts as not connected.
            try {
                connected = state().cnnMain.isOpen();
            } catch (const Failure&) {
            }
            reads << Read{tick, isShown(QStringLiteral("frmSplash")), connected};
        };

        QVERIFY(start());
        // Cleared at once because the callback holds a reference to the local list, which would
        // dangle if a later read in this test called it.
        m_clock->onRead = nullptr;

        // At least one read before the splash and more while it is up are needed for the checks
        // below to mean anything.
        QVERIFY(reads.size() > 2);
        const qint64 started = reads.first().tick;
        QVERIFY2(!reads.first().splash, "the start is noted before the splash screen shows");
        // Every read after the first must see the splash up and the database still closed, so the
        // wait comes before the connection opens.
        for (int i = 1; i < reads.size(); ++i) {
            QVERIFY2(
                reads[i].splash,
                qPrintable(QStringLiteral("splash gone at %1 ms").arg(reads[i].tick - started)));
            QVERIFY2(!reads[i].connected, "the database is opened after the wait");
        }
        // The last read during start-up comes at least 1000 ticks after the first one, so the
        // splash stayed up for a full second of clock time.
        QVERIFY2(reads.last().tick - started >= 1000,
                 qPrintable(QStringLiteral("the splash screen was seen up for %1 ms only")
                                .arg(reads.last().tick - started)));
        // Once started: the splash screen is gone, the main window shows, the database is open.
        QVERIFY(!isShown(QStringLiteral("frmSplash")));
        QVERIFY(main().isVisible());
        QVERIFY(state().cnnMain.isOpen());
        // Start-up completed without ending the program.
        QCOMPARE(m_watch->ends.ends, 0);
    }

    void splashScreenShowsTheProgram()
    {
        // The WebSite value from the default section is what the splash shows in lblCompany.
        iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("WebSite"),
                              QStringLiteral("https://velquor.test/"));
        frmSplash splash;
        const auto text = [&splash](const char* name) {
            return child<QLabel>(&splash, QString::fromLatin1(name))->text();
        };
        QCOMPARE(text("lblVersion"), QStringLiteral("Version 2.0.0"));
        QCOMPARE(text("lblProductName"), QStringLiteral("TallyrollLite"));
        QCOMPARE(text("lblCompanyProduct"), QStringLiteral("Velquor Software"));
        QCOMPARE(text("lblPlatform"), QStringLiteral("Win98/ME/NT/2K/XP"));
        QCOMPARE(text("lblCompany"), QStringLiteral("https://velquor.test/"));
        // A logo that failed to load would give a null pixmap.
        QVERIFY(!child<QLabel>(&splash, QStringLiteral("imgLogo"))->pixmap().isNull());
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // Equal minimum and maximum sizes mean the splash cannot be resized.
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
    }

    void splashScreenGoesOnAKeyOrAClick_data()
    {
        // One row presses a key, the other clicks the mouse; either must hide the splash.
        QTest::addColumn<bool>("key");
        QTest::newRow("key") << true;
        QTest::newRow("click") << false;
    }

    void splashScreenGoesOnAKeyOrAClick()
    {
        QFETCH(bool, key);
        frmSplash splash;
        splash.show();
        // Waiting until the window is exposed makes sure the input reaches a shown window rather
        // than being dropped.
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        if (key)
            QTest::keyClick(&splash, Qt::Key_Space);
        else
            QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(3, 3));
        // A single key press or click is enough to hide it.
        QVERIFY(!splash.isVisible());
    }

    void startUpPreparesTheProgram()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        ProgramState& s = state();
        // The connection string is taken from the office location written into the settings.
        QCOMPARE(s.strConnectionString, m_office->location());
        // Zero user ID means nobody is logged in, and zero timed ID means no task is being timed.
        QCOMPARE(s.usrCurrent.lngUserID, 0);
        QCOMPARE(s.timTimed.lngID, 0);
        // The commands are defined on the connection.
        QCOMPARE(s.commands.cmdUsersByName.connection(), &s.cnnMain);
        // The window title has a space in it, unlike the product name shown on the splash.
        QCOMPARE(main().windowTitle(), QStringLiteral("Tallyroll Lite"));
        QVERIFY(main().workspace()->subWindowList().isEmpty()); // no screen opens by itself
        // Changing the password needs a login, so the item starts disabled.
        QVERIFY(!main().menuItem(QStringLiteral("mnuPassword"))->isEnabled());
    }

    void olderDatabaseGetsItsPasswordColumn()
    {
        TR_REQUIRE_ENGINE();
        // The first office is released before the second is built, so only one exists at a time.
        m_office.reset();
        // A database whose user table lacks the password column, with one user row inserted
        // without a password.
        m_office = std::make_unique<TestOffice>(schema::PasswordColumn::Omitted);
        m_office->execute(
            QStringLiteral("INSERT INTO \"User Details\" (\"strFirstName\", "
                           "\"strLastName\", \"strAbbreviation\", \"bytSecurityLevel\") "
                           "VALUES (?, ?, ?, ?)"),
            {QStringLiteral("Ann"), QStringLiteral("Smith"), QStringLiteral("AS"), 4});
        QVERIFY(start());
        // After start-up the column exists and the existing row holds a 32-character value, so
        // start-up both added the column and filled it.
        QVERIFY(m_office->scalar(QStringLiteral("SELECT \"strPassword\" FROM \"User Details\""))
                    .toString()
                    .size() == 32);
    }

    void missingSettingsFileGetsDefaults()
    {
        TR_REQUIRE_ENGINE();
        if (testing::onPostgreSQL())
            QSKIP("the default database is a file beside the program");
        // The test fails if the file cannot be removed, so it never passes with the old settings
        // still in place.
        QVERIFY(QFile::remove(iniCode::settingsFilePath()));

        QVERIFY(start());
        const QString text = settingsText();
        // The database location is written back into the default section as the office location.
        QCOMPARE(profile::readValue(iniCode::settingsFilePath(), QStringLiteral("default"),
                                    QStringLiteral("DatabaseLoc")),
                 std::optional<QString>(m_office->location()));
        // The expected keys are the initial pixel geometry turned back into 1/1440-inch units: at
        // 96 dpi a width of 636 pixels gives 636 * 1440 / 96 = 9540.
        const QRect initial = initialGeometry();
        const QString placementKeys =
            QStringLiteral("[UserSettings]\nLeft=%1\nTop=%2\nHeight=%3\nWidth=%4\nWindowState=0\n")
                .arg(qRound(initial.x() * 1440.0 / dpiX()))
                .arg(qRound(initial.y() * 1440.0 / dpiY()))
                .arg(qRound(initial.height() * 1440.0 / dpiY()))
                .arg(qRound(initial.width() * 1440.0 / dpiX()));
        // contains checks the keys as one block, in this order: Left, Top, Height, Width, then
        // WindowState 0 for a normal window.
        QVERIFY2(text.contains(placementKeys), qPrintable(text));
        // With no saved placement the window takes the initial, centred geometry.
        QCOMPARE(main().geometry(), initial);
        QCOMPARE(main().windowState(), Qt::WindowNoState);
    }

    void missingDatabaseShowsErrorWindowAndEnds()
    {
        TR_REQUIRE_ENGINE();
        // A database path in the office folder that does not exist; on PostgreSQL the database
        // name gets a suffix instead.
        QString missing = QDir(m_office->folder()).filePath(QStringLiteral("gone.mdb"));
        if (testing::onPostgreSQL()) {
            QUrl url(m_office->location());
            url.setPath(url.path() + QStringLiteral("_gone"));
            missing = url.toString();
        }
        iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), missing);

        // The real error window, for this test only.
        struct RealErrorWindow
        {
            // Member initialisation runs before the constructor body, so the recording handler is
            // saved and cleared before the real window is installed, and the destructor puts it
            // back even when a check returns early.
            ErrorFormHandler recorder = setErrorFormHandler({});
            RealErrorWindow() { errors::installErrorWindow(iniCode::mailSettings); }
            ~RealErrorWindow() { setErrorFormHandler(recorder); }
        } realWindow;
        QString shown;
        bool mainWindowSeen = true;
        // The driver reads the message, notes whether the main window was visible at that moment
        // and presses Exit, which ends the program.
        ModalDriver errorWindow(QStringLiteral("frmErrorHandler"), [&](QWidget* window) {
            shown = child<QLabel>(window, QStringLiteral("lblError"))->text();
            mainWindowSeen = isShown(QStringLiteral("frmMDIMain"));
            child<QPushButton>(window, QStringLiteral("btnExit"))->click();
        });
        // False from start means the program ended during start-up.
        QVERIFY(!start());

        QVERIFY(errorWindow.acted());
        // The message starts with the error number and ends with the place that raised it.
        QVERIFY2(
            shown.endsWith(QStringLiteral(".\r\nThis error was raised in globalCode.initialise")),
            qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Error Number: ")));
        // The error window came up before the main window was ever shown.
        QVERIFY(!mainWindowSeen);
        // The program ended exactly once.
        QCOMPARE(m_watch->takeEnds(), 1);
        QVERIFY(!globalCode::mainWindow());
        QVERIFY(!isShown(QStringLiteral("frmMDIMain")));
        QVERIFY(!isShown(QStringLiteral("frmSplash")));
        // Opening a missing database file must not create it.
        if (!testing::onPostgreSQL())
            QVERIFY2(!QFile::exists(missing), "a missing database file is never made");
    }

    // ---- placement ----------------------------------------------------------------------------

    void maximisedWindowOpensMaximisedNextTime()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        main().showMaximized();
        QVERIFY(main().isMaximized());
        QPointer<frmMDIMain> first = &main();
        // Closing the main window saves the placement and then ends the program, so the second
        // start reads what this close wrote.
        first->close(); // saves the placement, then ends the program
        QCOMPARE(m_watch->takeEnds(), 1);
        // The window is deleted later from the event loop, so QTRY_VERIFY keeps the loop running
        // until the guarded pointer turns null.
        QTRY_VERIFY(first.isNull());
        // WindowState 2 stands for maximised, 0 for a normal window.
        QCOMPARE(userSetting("WindowState"), QStringLiteral("2"));

        QVERIFY(start());
        QVERIFY(main().isMaximized());
        QVERIFY(main().isVisible());
    }

    void placementIsKeptInUnitsOfATwip()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        // Worked at 96 dpi: 96 gives 1440, 48 gives 720, 700 gives 10500 and 450 gives 6750.
        const QRect placed(96, 48, 700, 450);
        main().setGeometry(placed);
        globalCode::saveWindowPlacement();
        QCOMPARE(userSetting("Left"), QString::number(qRound(96 * 1440.0 / dpiX())));
        QCOMPARE(userSetting("Top"), QString::number(qRound(48 * 1440.0 / dpiY())));
        QCOMPARE(userSetting("Width"), QString::number(qRound(700 * 1440.0 / dpiX())));
        QCOMPARE(userSetting("Height"), QString::number(qRound(450 * 1440.0 / dpiY())));
        QCOMPARE(userSetting("WindowState"), QStringLiteral("0"));
        if (qFuzzyCompare(dpiX(), 96.0))
            QCOMPARE(userSetting("Left"), QStringLiteral("1440")); // one inch
        // stop ends without saving the placement, so the values read at the next start are the
        // ones saveWindowPlacement just wrote.
        stop();
        QCOMPARE(m_watch->takeEnds(), 1);

        QVERIFY(start());
        // Pixels to units and back return the same geometry.
        QCOMPARE(main().geometry(), placed);
        QCOMPARE(main().windowState(), Qt::WindowNoState);
    }

    void badPlacementKeepsTheInitialPlacement_data()
    {
        // Each row holds a value to reject: empty, not a number, a fraction, or outside the signed
        // 16-bit range of -32768 to 32767.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("windowState");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not a number") << "wide"
                                      << "max";
        QTest::newRow("fraction") << "1200.5"
                                  << "1.0";
        QTest::newRow("above 16 bits") << "32768"
                                       << "3";
        QTest::newRow("below 16 bits") << "-32769"
                                       << "-1";
        QTest::newRow("far out") << "99999999999"
                                 << "65538";
    }

    void badPlacementKeepsTheInitialPlacement()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, value);
        QFETCH(QString, windowState);
        // The same bad value goes into all four placement keys.
        for (const char* key : {"Left", "Top", "Height", "Width"})
            iniCode::writeINIFile(QStringLiteral("UserSettings"), QString::fromLatin1(key), value);
        iniCode::writeINIFile(QStringLiteral("UserSettings"), QStringLiteral("WindowState"),
                              windowState);

        QVERIFY(start());
        // Any rejected value leaves the initial centred geometry and a normal window state.
        QCOMPARE(main().geometry(), initialGeometry());
        QCOMPARE(main().windowState(), Qt::WindowNoState);
    }

    // A placement on no screen (a screen since removed, or values from elsewhere) is brought
    // back onto the nearest screen.
    void placementOffEveryScreenComesBack()
    {
        TR_REQUIRE_ENGINE();
        // -32768 is the lowest value still inside 16 bits, so it is accepted as a number yet lies
        // far off every screen.
        for (const char* key : {"Left", "Top"})
            iniCode::writeINIFile(QStringLiteral("UserSettings"), QString::fromLatin1(key),
                                  QStringLiteral("-32768"));
        QVERIFY(start());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole window must lie inside the available geometry; the message prints its position
        // when it does not.
        QVERIFY2(screen.contains(main().geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(main().x()).arg(main().y())));
        // Only the position moves; the size stays the initial one.
        QCOMPARE(main().size(), initialGeometry().size());
    }

    void ontoScreens_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("placed");
        // Two screens side by side: 1920 by 1080, and 1280 by 1024 on its right.
        QTest::newRow("on a screen") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("across both") << QRect(1800, 500, 800, 600) << QRect(1800, 500, 800, 600);
        QTest::newRow("half off the left edge")
            << QRect(-400, 100, 800, 600) << QRect(-400, 100, 800, 600);
        // Far up and left, the window goes to the top-left corner of the first screen.
        QTest::newRow("far up and left") << QRect(-2184, -2184, 636, 402) << QRect(0, 0, 636, 402);
        // 10000 lies past the right edge at 3200, so x becomes 3200 - 636 = 2564, flush with the
        // second screen's right edge.
        QTest::newRow("far to the right")
            << QRect(10000, 300, 636, 402) << QRect(2564, 300, 636, 402);
        // Below the second screen, whose bottom is 1024: y becomes 1024 - 402 = 622.
        QTest::newRow("below the second screen")
            << QRect(2500, 1500, 636, 402) << QRect(2500, 622, 636, 402);
        // Mostly under the first screen's bottom at 1080: y becomes 1080 - 402 = 678.
        QTest::newRow("under the first screen's bottom")
            << QRect(100, 1070, 636, 402) << QRect(100, 678, 636, 402);
        // A negative top would hide the title bar, so y becomes 0.
        QTest::newRow("title bar above the top")
            << QRect(100, -30, 636, 402) << QRect(100, 0, 636, 402);
        // Too big for any screen: cut down to the nearest screen's 1920 by 1080 and placed at its
        // origin.
        QTest::newRow("larger than the screens")
            << QRect(-5000, 0, 3000, 2000) << QRect(0, 0, 1920, 1080);
    }
    void ontoScreens()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, placed);
        const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QCOMPARE(placement::ontoScreens(window, screens), placed);
        // With no screens at all, the window comes back unchanged.
        QCOMPARE(placement::ontoScreens(window, {}), window);
    }

    void zeroSizeKeepsTheInitialSize()
    {
        TR_REQUIRE_ENGINE();
        // Width 0 and Height -300 are rejected as sizes, while a valid Left of 1440 is still used.
        iniCode::writeINIFile(QStringLiteral("UserSettings"), QStringLiteral("Width"),
                              QStringLiteral("0"));
        iniCode::writeINIFile(QStringLiteral("UserSettings"), QStringLiteral("Height"),
                              QStringLiteral("-300"));
        iniCode::writeINIFile(QStringLiteral("UserSettings"), QStringLiteral("Left"),
                              QStringLiteral("1440"));
        QVERIFY(start());
        QCOMPARE(main().size(), initialGeometry().size());
        // 1440 units are one inch, so Left becomes dpiX pixels, 96 at 96 dpi.
        QCOMPARE(main().geometry().x(), qRound(dpiX()));
    }

    // ---- main window --------------------------------------------------------------------------

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        // Enabled is the state after start, when nobody is logged in; only Login and Options are
        // enabled then.
        QTest::addColumn<bool>("enabled"); // with nobody logged in
        QTest::newRow("Login") << "Login"
                               << "Login"
                               << "Click to login" << true;
        QTest::newRow("projectMaintenance") << "projectMaintenance"
                                            << "Project Maintenance"
                                            << "Click to see the project maintenance form" << false;
        QTest::newRow("userMaintenance") << "userMaintenance"
                                         << "User Maintenance"
                                         << "Click to see the User Maintenance Form" << false;
        QTest::newRow("timeSheet") << "timeSheet"
                                   << "Time Sheet"
                                   << "Click to enter the timesheet" << false;
        QTest::newRow("reporting") << "reporting"
                                   << "Reporting"
                                   << "Click to enter the reporting screen" << false;
        QTest::newRow("Options") << "Options"
                                 << "Options"
                                 << "Click to enter the Options screen" << true;
    }

    void toolbarButtons()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        QFETCH(bool, enabled);
        {
            // As designed, before the access rights give their tool tips.
            frmMDIMain designed;
            QAction* button = designed.toolButton(key);
            QVERIFY(button);
            auto* toolbar = designed.findChild<QToolBar*>(QStringLiteral("tlbMain"));
            QVERIFY(toolbar);
            // The button's place on the toolbar matches the key's place in navigationKeys.
            QCOMPARE(toolbar->actions().indexOf(button), frmMDIMain::navigationKeys().indexOf(key));
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->toolTip(), toolTip);
            QVERIFY2(!button->icon().isNull(), "every button has its picture");
            // The icon must also render at 32 by 32, not just exist.
            QVERIFY(!button->icon().pixmap(32, 32).isNull());
        }
        // At start nobody is logged in.
        QVERIFY(start());
        // After start the access rights decide which buttons are enabled.
        QCOMPARE(main().toolButton(key)->isEnabled(), enabled);
    }

    void menusAndPopups_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        // Each item is objectName=caption, with an ampersand marking the accelerator; a separator
        // is written as a dash.
        QTest::addColumn<QStringList>("items"); // name=caption, "-" for a separator
        QTest::addColumn<bool>("onMenuBar");
        QTest::newRow("mnuTools") << "mnuTools"
                                  << "&Tools"
                                  << QStringList{"mnuProjectMaintenance=&Project Maintenance",
                                                 "mnuUserMaintenance=&User Maintenance",
                                                 "mnuTimesheet=&Time Sheet",
                                                 "mnuReporting=&Reporting"}
                                  << true;
        QTest::newRow("mnuSecurity")
            << "mnuSecurity"
            << "&Security" << QStringList{"mnuLogin=&Login", "mnuPassword=&Change Password"}
            << true;
        QTest::newRow("mnuHelp") << "mnuHelp"
                                 << "&Help"
                                 << QStringList{"mnuContents=&Contents", "mnuAbout=&About"} << true;
        QTest::newRow("mnuTimesheetPopup") << "mnuTimesheetPopup"
                                           << "Timesheet Popup"
                                           << QStringList{"mnuAddTime=&Add Time",
                                                          "mnuDeleteTime=&DeleteTime",
                                                          "-",
                                                          "mnuAddToFavorites=Add to Favorites",
                                                          "-",
                                                          "mnuFavorite1=Favorite1",
                                                          "mnuFavorite2=Favorite2",
                                                          "mnuFavorite3=Favorite3",
                                                          "mnuFavorite4=Favorite4",
                                                          "mnuFavorite5=Favorite5"}
                                           << false;
        QTest::newRow("mnuProjectMaintenancePopup")
            << "mnuProjectMaintenancePopup"
            << "Project Maintenance Popup"
            << QStringList{"mnuAddProject=&Add Project", "mnuDeleteProject=&Delete Project",
                           "mnuCopyProject=&Copy Project"}
            << false;
        QTest::newRow("mnuUserMaintenancePopup")
            << "mnuUserMaintenancePopup"
            << "User Maintenance Popup"
            << QStringList{"mnuAddUser=&Add User", "mnuDeleteUser=&Delete User",
                           "mnuCopyUser=&Copy User"}
            << false;
    }

    void menusAndPopups()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, items);
        QFETCH(bool, onMenuBar);
        QVERIFY(start());
        QMenu* m = main().menu(menu);
        QVERIFY(m);
        QCOMPARE(m->title(), title);
        // Popup menus exist as menus of the window but are not on the menu bar.
        QCOMPARE(main().menuBar()->actions().contains(m->menuAction()), onMenuBar);
        QStringList found;
        // Items are read in their order, so the test also checks order and where the separators
        // go.
        for (QAction* item : m->actions())
            found << (item->isSeparator() ? QStringLiteral("-")
                                          : item->objectName() + QLatin1Char('=') + item->text());
        QCOMPARE(found, items);
    }

    void taskTimerIsDisabled()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        QTimer* timer = main().tmrTask();
        QCOMPARE(timer->objectName(), QStringLiteral("tmrTask"));
        // 60000 ms is one minute; the timer is set up but not running.
        QCOMPARE(timer->interval(), 60000);
        QVERIFY(!timer->isActive());
        // findChild must return the same object, so the timer is a child of the window reached by
        // its name.
        QCOMPARE(main().findChild<QTimer*>(QStringLiteral("tmrTask")), timer);
    }

    void accessRightsPlugIn()
    {
        TR_REQUIRE_ENGINE();
        int calls = 0;
        frmMDIMain window;
        // The hook runs inside Form_Load and gets the frame, so the access rights can change
        // buttons before the window is used.
        shell::hooks().enableToolBar = [&calls](MainFrame& w) {
            ++calls;
            w.toolButton(QStringLiteral("timeSheet"))->setEnabled(true);
        };
        window.Form_Load();
        // Form_Load calls the hook once.
        QCOMPARE(calls, 1);
        QVERIFY(window.toolButton(QStringLiteral("timeSheet"))->isEnabled());
        // The password item is not touched by the hook, so it stays disabled.
        QVERIFY(!window.menuItem(QStringLiteral("mnuPassword"))->isEnabled());
    }

    // At start nobody is logged in: the access rights that start-up registers leave only Login
    // and Options, and say why the others are off.
    void nobodyLoggedInAtStart()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        // Every navigation key is checked: Login and Options are open, and each of the others is
        // off with a tool tip starting with No authorisation.
        for (const QString& key : frmMDIMain::navigationKeys()) {
            const bool open = key == QLatin1String("Login") || key == QLatin1String("Options");
            QCOMPARE(main().toolButton(key)->isEnabled(), open);
            QCOMPARE(
                main().toolButton(key)->toolTip().startsWith(QLatin1String("No authorisation")),
                !open);
        }
        for (const char* item :
             {"mnuProjectMaintenance", "mnuUserMaintenance", "mnuTimesheet", "mnuReporting"})
            QVERIFY2(!main().menuItem(QString::fromLatin1(item))->isEnabled(), item);
        // The menus stay visible even though their items are disabled.
        for (const char* menu : {"mnuTools", "mnuSecurity", "mnuHelp"})
            QVERIFY(main().menu(QString::fromLatin1(menu))->menuAction()->isVisible());
    }

    // ---- navigation ---------------------------------------------------------------------------

    void eachKeyOpensItsScreen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        for (const auto& s : ScreenNames)
            QTest::newRow(s[0]) << QString::fromLatin1(s[0]) << QString::fromLatin1(s[1]);
    }

    void eachKeyOpensItsScreen()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, key);
        QFETCH(QString, screen);
        QVERIFY(start());
        // The Super User login lets every key pass the access checks before the screens are
        // registered.
        signIn();
        registerFakeScreens();

        if (key == QLatin1String("Login")) {
            // A modal dialog over the main window: navigation waits until it closes.
            bool modalOverMain = false;
            // Inside the modal loop the driver checks that the dialog's parent is the main window,
            // that it is the active modal widget and that it is visible; doNavigation returns only
            // after the dialog closes.
            ModalDriver login(QStringLiteral("frmLogin"), [&](QWidget* dialog) {
                modalOverMain = dialog->parentWidget() == &main() &&
                                QApplication::activeModalWidget() == dialog && dialog->isVisible();
            });
            main().doNavigation(key);
            QVERIFY(login.acted());
            QVERIFY(modalOverMain);
            // The login dialog received one close event.
            QCOMPARE(m_log.closed.value(screen), 1);
        } else {
            main().doNavigation(key);
            QWidget* opened = main().openedScreen(key);
            QVERIFY(opened);
            QCOMPARE(opened->objectName(), screen);
            QVERIFY(opened->isVisible());
            // A screen in the work area has an MDI sub-window as its parent; a null here means it
            // is a window of its own.
            auto* child = qobject_cast<QMdiSubWindow*>(opened->parentWidget());
            if (key == QLatin1String("Options")) {
                // A window of its own, not in the work area.
                QVERIFY(!child);
                QVERIFY(opened->isWindow());
                QVERIFY(!opened->isModal());
                QVERIFY(main().workspace()->subWindowList().isEmpty());
            } else {
                QVERIFY(child);
                // Exactly one sub-window: the new screen.
                QCOMPARE(main().workspace()->subWindowList(), QList<QMdiSubWindow*>{child});
                QVERIFY(child->isMaximized());
                // Maximised, with no close button and no system menu, so the screen can be left
                // only by navigating.
                QVERIFY2(!(child->windowFlags() & Qt::WindowCloseButtonHint), "no control box");
                QVERIFY(!(child->windowFlags() & Qt::WindowSystemMenuHint));
            }
        }
        // The factory ran once for this key.
        QCOMPARE(m_log.made.value(screen), 1);
    }

    void nothingOpensWhileTheDatabaseIsClosed()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        signIn();
        registerFakeScreens();
        // The connection is closed after sign-in, so navigation by key, by toolbar and by menu
        // must all refuse to open anything.
        state().cnnMain.close();
        for (const QString& key : frmMDIMain::navigationKeys())
            navigate(key);
        trigger(main().toolButton(QStringLiteral("Options")));
        trigger(main().menuItem(QStringLiteral("mnuLogin")));
        // Not a single factory ran.
        QCOMPARE(madeInTotal(), 0);
        QVERIFY(main().workspace()->subWindowList().isEmpty());
    }

    void keysAreComparedExactly_data()
    {
        QTest::addColumn<QString>("key");
        // Keys differing in case, with a trailing blank, empty, or an object name in place of a
        // key, match no screen.
        QTest::newRow("options") << "options";
        QTest::newRow("login") << "login";
        QTest::newRow("TimeSheet") << "TimeSheet";
        QTest::newRow("Reporting") << "Reporting";
        QTest::newRow("trailing blank") << "Options ";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "frmOptions";
    }

    void keysAreComparedExactly()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, key);
        QVERIFY(start());
        signIn();
        registerFakeScreens();
        // Options is opened first, so the test can check that a key that matches nothing leaves
        // the current screen alone.
        main().doNavigation(QStringLiteral("Options"));
        navigate(key);
        // The count of 1 is the Options screen from the direct call; the bad key made nothing.
        QCOMPARE(madeInTotal(), 1);
        QVERIFY2(main().openedScreen(QStringLiteral("Options")), "the open screen stays open");
        QCOMPARE(m_log.closed.value(QStringLiteral("frmOptions")), 0);
    }

    void keyWithoutAScreenOpensNothing()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        signIn();
        registerFakeScreens();
        // An empty factory for reporting: the key is known but has nothing to build.
        shell::registerScreen(QStringLiteral("reporting"), {});
        main().doNavigation(QStringLiteral("timeSheet"));
        main().doNavigation(QStringLiteral("reporting"));
        QVERIFY(!main().openedScreen(QStringLiteral("reporting")));
        // Navigating to a key with no factory does not close the screen already open.
        QVERIFY2(main().openedScreen(QStringLiteral("timeSheet")), "the open screen stays");
    }

    // One row shows a screen in the work area, the other a window of its own.
    void choosingTheCurrentScreenReloadsIt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        QTest::newRow("timeSheet") << "timeSheet"
                                   << "frmTimeSheetNew";
        QTest::newRow("Options") << "Options"
                                 << "frmOptions";
    }

    void choosingTheCurrentScreenReloadsIt()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, key);
        QFETCH(QString, screen);
        QVERIFY(start());
        signIn();
        registerFakeScreens();
        main().doNavigation(key);
        QPointer<QWidget> first = main().openedScreen(key);
        QVERIFY(first);
        // Choosing the open key again closes the current screen and builds a new one.
        main().doNavigation(key);
        QWidget* second = main().openedScreen(key);
        QVERIFY(second);
        QVERIFY(second != first.data());
        QCOMPARE(m_log.made.value(screen), 2);
        QCOMPARE(m_log.closed.value(screen), 1);
        // The first screen is deleted later, so the event loop runs until the guarded pointer is
        // null.
        QTRY_VERIFY(first.isNull());
        QVERIFY(second->isVisible());
        // Waits for the old sub-window to go; timeSheet leaves one sub-window, and Options, being
        // outside the work area, leaves none.
        QTRY_COMPARE(main().workspace()->subWindowList().size(),
                     key == QLatin1String("Options") ? 0 : 1);
    }

    void openingAnyScreenClosesTheOthers_data()
    {
        QTest::addColumn<QString>("key");
        for (const auto& s : ScreenNames)
            QTest::newRow(s[0]) << QString::fromLatin1(s[0]);
    }

    void openingAnyScreenClosesTheOthers()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, key);
        QVERIFY(start());
        signIn();
        registerFakeScreens();
        main().doNavigation(QStringLiteral("projectMaintenance"));
        // Opening Options closes project maintenance, so Options starts as the single open screen.
        main().doNavigation(QStringLiteral("Options")); // closes project maintenance
        QCOMPARE(m_log.closed.value(QStringLiteral("frmProjectMaintenance")), 1);
        QPointer<QWidget> options = main().openedScreen(QStringLiteral("Options"));
        QVERIFY(options && options->isVisible());

        navigate(key);
        // Every key, Options itself included, closes the open Options screen once.
        QCOMPARE(m_log.closed.value(QStringLiteral("frmOptions")), 1);
        QTRY_VERIFY(options.isNull());
        int open = 0;
        for (const QString& k : frmMDIMain::navigationKeys())
            open += main().openedScreen(k) ? 1 : 0;
        // Exactly one screen is open afterwards; Login leaves none, because its dialog has closed
        // by the time navigate returns.
        QCOMPARE(open, key == QLatin1String("Login") ? 0 : 1);
    }

    void toolbarAndMenusNavigate()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        signIn();
        registerFakeScreens();
        // The Options toolbar action opens the Options screen.
        QAction* options = main().toolButton(QStringLiteral("Options"));
        trigger(options);
        QCOMPARE(m_log.made.value(QStringLiteral("frmOptions")), 1);

        QAction* login = main().menuItem(QStringLiteral("mnuLogin"));
        // The login dialog that the menu item raises is handled by this driver while trigger runs.
        ModalDriver closeLogin(QStringLiteral("frmLogin"), [](QWidget*) {});
        trigger(login);
        QVERIFY(closeLogin.acted());
        QCOMPARE(m_log.made.value(QStringLiteral("frmLogin")), 1);
        // Logging in through the menu also closed the Options screen.
        QCOMPARE(m_log.closed.value(QStringLiteral("frmOptions")), 1);

        // The tools menu leads to its screens once the access rights enable it.
        QAction* timesheet = main().menuItem(QStringLiteral("mnuTimesheet"));
        // Set here in place of the access rights, since the menu items start disabled.
        timesheet->setEnabled(true);
        trigger(timesheet);
        QCOMPARE(m_log.made.value(QStringLiteral("frmTimeSheetNew")), 1);
    }

    void failingScreenIsReportedByTheToolbar()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        testing::ErrorRecorder errors;
        // A factory that throws: the toolbar handler must catch and report the failure under its
        // own place name.
        shell::registerScreen(QStringLiteral("Options"), [](MainFrame&) -> QWidget* {
            throw Failure(Failure::DatabaseError, QStringLiteral("disk I/O error"),
                          QStringLiteral("SQLite"));
        });
        trigger(main().toolButton(QStringLiteral("Options")));
        // The report carries the module and handler name of the toolbar click, and the description
        // from the failure.
        QCOMPARE(errors.places(), QStringList{"frmMDIMain.tlbMain_ButtonClick"});
        QCOMPARE(errors.reports.first().description, QStringLiteral("disk I/O error"));

        // The same for the menu path, which reports under the menu item's click handler.
        shell::registerScreen(QStringLiteral("Login"), [](MainFrame&) -> QWidget* {
            throw Failure(7, QStringLiteral("Out of memory"));
        });
        trigger(main().menuItem(QStringLiteral("mnuLogin")));
        QCOMPARE(errors.places().last(), QStringLiteral("frmMDIMain.mnuLogin_Click"));
        // Neither failure ended the program.
        QCOMPARE(m_watch->ends.ends, 0);
    }

    void changePasswordGoesToItsHook()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        QWidget* seen = nullptr;
        // The hook receives the frame, whose frameWindow is the main window itself.
        shell::hooks().changePassword = [&seen](MainFrame& window) { seen = window.frameWindow(); };
        QAction* item = main().menuItem(QStringLiteral("mnuPassword"));
        item->setEnabled(true); // as a login does
        trigger(item);
        QCOMPARE(seen, &main());
    }

    void aboutBoxOpensModal()
    {
        TR_REQUIRE_ENGINE();
        QVERIFY(start());
        QString version;
        // The About box is modal; the driver reads its version label and presses OK so trigger can
        // return.
        ModalDriver about(QStringLiteral("frmAbout"), [&](QWidget* box) {
            version = child<QLabel>(box, QStringLiteral("lblVersion"))->text();
            child<QPushButton>(box, QStringLiteral("cmdOK"))->click();
        });
        trigger(main().menuItem(QStringLiteral("mnuAbout")));
        QVERIFY(about.acted());
        // The About box shows the same version text as the splash.
        QCOMPARE(version, QStringLiteral("Version 2.0.0"));
    }

    // ---- the end ------------------------------------------------------------------------------

    void endingWithNobodyLoggedIn()
    {
        TR_REQUIRE_ENGINE();
        // Another user's login row, while nobody is logged in at this desk.
        const qint32 other = m_office->insertUser(QStringLiteral("Bob"), QStringLiteral("Jones"),
                                                  QStringLiteral("BJ"), 1);
        m_office->insertLogin(other);
        QVERIFY(start());
        stop();
        QCOMPARE(m_watch->takeEnds(), 1);
        // Ending with nobody logged in asks nothing.
        QVERIFY(m_boxes->shown.isEmpty());
        QVERIFY(!state().cnnMain.isOpen());
        // The other user's login row is left in place.
        QCOMPARE(
            m_office->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Users Logged In\"")).toInt(),
            1);
        // After the end, no main window remains.
        QVERIFY(!globalCode::mainWindow());
    }

    void endingRemovesTheLogin()
    {
        TR_REQUIRE_ENGINE();
        const qint32 ann = m_office->insertUser(QStringLiteral("Ann"), QStringLiteral("Smith"),
                                                QStringLiteral("AS"), 4);
        const qint32 bob = m_office->insertUser(QStringLiteral("Bob"), QStringLiteral("Jones"),
                                                QStringLiteral("BJ"), 1);
        m_office->insertLogin(ann);
        m_office->insertLogin(bob);
        QVERIFY(start());
        // Ann becomes the current user, so the end removes her login row and only hers.
        state().usrCurrent.lngUserID = ann;
        stop();
        QCOMPARE(m_watch->takeEnds(), 1);
        // Bob's row is the one left, and it is the only row.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT \"lngUserID\" FROM \"Users Logged In\""))
                     .toInt(),
                 bob);
        QCOMPARE(
            m_office->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Users Logged In\"")).toInt(),
            1);
    }

    void endingWhileATaskIsTimed_data()
    {
        // Yes calls the timer stop hook once; No leaves it uncalled.
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("stops");
        QTest::newRow("save the time") << true << 1;
        QTest::newRow("leave it") << false << 0;
    }

    void endingWhileATaskIsTimed()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, save);
        QFETCH(int, stops);
        int stopped = 0;
        QVERIFY(start());
        // In place of the timesheet's own stop, which start-up registers.
        shell::hooks().doTimerStop = [&stopped] { ++stopped; };
        // A nonzero timed ID means a task is being timed, which makes the end ask about saving.
        state().timTimed.lngID = 12;
        // The answer is queued before stop, because the question is asked during stop.
        m_boxes->answers.enqueue(save ? platform::Answer::Yes : platform::Answer::No);
        stop();
        // One question, with Yes and No buttons, no icon and the product name as the title.
        QCOMPARE(m_boxes->texts(),
                 QStringList{"The task timer is running, do you want to save the time?"});
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(m_boxes->shown.first().icon, platform::Icon::None);
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("TallyrollLite"));
        QCOMPARE(stopped, stops);
        QCOMPARE(m_watch->takeEnds(), 1);
    }

    void endingWithTheDatabaseClosedIsTolerated()
    {
        TR_REQUIRE_ENGINE();
        testing::ErrorRecorder errors;
        const qint32 ann = m_office->insertUser(QStringLiteral("Ann"), QStringLiteral("Smith"),
                                                QStringLiteral("AS"), 4);
        m_office->insertLogin(ann);
        QVERIFY(start());
        state().usrCurrent.lngUserID = ann;
        // Closing the connection before the end mimics a reconnection that failed.
        state().cnnMain.close(); // a failed reconnection
        stop();
        QCOMPARE(m_watch->takeEnds(), 1);
        // The end finished once and reported nothing; the message lists any places that did
        // report.
        QVERIFY2(errors.reports.isEmpty(), qPrintable(errors.places().join(", ")));
    }

    void failingStepDoesNotStopTheEnd()
    {
        TR_REQUIRE_ENGINE();
        testing::ErrorRecorder errors;
        QVERIFY(start());
        // The timer stop throws during the end, because a task is being timed.
        shell::hooks().doTimerStop = [] {
            throw Failure(3021, QStringLiteral("No current record"));
        };
        state().timTimed.lngID = 5;
        stop();
        // The failure is reported under exitApplication, and the end still goes on to close the
        // connection and end once.
        QCOMPARE(errors.places(), QStringList{"globalCode.exitApplication"});
        QVERIFY(!state().cnnMain.isOpen());
        QCOMPARE(m_watch->takeEnds(), 1);
    }

    // ---- the last guard -----------------------------------------------------------------------

    void failingHandlerIsReportedUnderItsName()
    {
        testing::ErrorRecorder errors;
        QWidget window;
        window.setObjectName(QStringLiteral("frmTest"));
        // The handler is a child of the window, so the place name joins the window name, the
        // handler name and the event type: frmTest.tmrRefresh_User.
        FailingHandler handler(&window);
        handler.setObjectName(QStringLiteral("tmrRefresh"));
        QEvent first(QEvent::User);
        QCoreApplication::sendEvent(&handler, &first);
        QCOMPARE(errors.places(), QStringList{"frmTest.tmrRefresh_User"});
        // The number arrives as a long.
        QCOMPARE(errors.reports.first().number, 5L);
        QCOMPARE(errors.reports.first().description, QStringLiteral("Invalid procedure call"));

        // The program goes on: the next event is handled as usual.
        QEvent second(QEvent::User);
        QCoreApplication::sendEvent(&handler, &second);
        // Two events handled and two reports: the guard reports each failure and keeps the handler
        // working.
        QCOMPARE(handler.handled, 2);
        QCOMPARE(errors.reports.size(), 2);
    }

    void failingWidgetHandlerIsReported()
    {
        testing::ErrorRecorder errors;
        QWidget window;
        window.setObjectName(QStringLiteral("frmTest"));
        // Owned by the window once parented, so it is destroyed with the window.
        auto* box = new FailingBox;
        box->setParent(&window);
        box->setObjectName(QStringLiteral("txtHours"));
        // Strong focus lets the key click reach the box's key handler.
        box->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(box, Qt::Key_5);
        // Checked with contains, since other reports may come with it; the place name ends in the
        // handler name KeyPress.
        QVERIFY(errors.places().contains(QStringLiteral("frmTest.txtHours_KeyPress")));
        QCOMPARE(errors.reports.first().number, 13L);
    }

    void handlerNames_data()
    {
        QTest::addColumn<bool>("onWindow");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("procedure");
        // On the window itself the procedure is Form_ plus the event name; on a control it is the
        // control's name plus the event name; the module is the window's name in both cases.
        QTest::newRow("the window itself") << true << "frmMDIMain"
                                           << "Form_Close";
        QTest::newRow("a control") << false << "frmMDIMain"
                                   << "tlbMain_Close";
    }

    void handlerNames()
    {
        QFETCH(bool, onWindow);
        QFETCH(QString, module);
        QFETCH(QString, procedure);
        QWidget window;
        window.setObjectName(QStringLiteral("frmMDIMain"));
        QWidget control(&window);
        control.setObjectName(QStringLiteral("tlbMain"));
        QCloseEvent event;
        // The first of the pair is the module, the second the procedure.
        const auto names = gui::handlerName(onWindow ? &window : &control, &event);
        QCOMPARE(names.first, module);
        QCOMPARE(names.second, procedure);
    }
};

TR_WIDGETS_TEST_MAIN(TestShell)

#include "test_shell.moc"
