#include "app/gui/startup.h"

#include "app/gui/frmFirstRun.h"
#include "app/gui/frmMDIMain.h"
#include "app/gui/frmSplash.h"
#include "app/gui/shell.h"
#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "security/firstDatabase.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <memory>

namespace globalCode {
namespace {

const QString Module = QStringLiteral("globalCode");

// The user chose to quit instead of giving the program a database.
struct QuitChosen
{
};

// What start-up makes and the end releases.
struct Program
{
    std::unique_ptr<ProgramState> state;
    QPointer<frmMDIMain> main;
};

Program& program()
{
    static Program running;
    return running;
}

// The splash screen stays up until this long after start-up began.
constexpr qint64 ShortestSplash = 1000;

// Waits, handling no user input, until ShortestSplash milliseconds have passed since started.
void waitForSplash(qint64 started)
{
    for (;;) {
        const qint64 elapsed = platform::clock().tickCount() - started;
        if (elapsed >= ShortestSplash)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(unsigned(std::clamp<qint64>(ShortestSplash - elapsed, 1, 10)));
    }
}

} // namespace

void initialise()
{
    releaseProgram();
    shell::registerScreens();
    Program& running = program();
    running.state = std::make_unique<ProgramState>();
    securityCode::wireProgramState(*running.state);
    ProgramState::setCurrent(running.state.get());

    std::unique_ptr<frmSplash> splash;
    try {
        const qint64 started = platform::clock().tickCount();
        splash = std::make_unique<frmSplash>();
        splash->show();
        splash->repaint();
        waitForSplash(started);

        // An installed program started for the first time has no database: the user chooses.
        if (firstDatabase::firstStart()) {
            splash.reset();
            if (!firstRun::offer())
                throw QuitChosen();
        }

        makeConnection();
        ProgramState& s = state();
        if (s.cnnMain.isOpen()) {
            defineCommandObjects();
            securityCode::AddPasswordColumn();
        }

        s.prjEdit = clsProject();
        s.prjSaved = clsProject();
        s.usrEdit = clsUser();
        s.usrSaved = clsUser();
        s.usrCurrent = clsUser();
        s.timEdit = clsTime();
        s.timSaved = clsTime();
        s.timTimed = clsTime();

        splash.reset();
        auto* main = new frmMDIMain;
        running.main = main;
        main->Form_Load();
        main->show();
    } catch (const QuitChosen&) {
        releaseProgram();
        platform::endProgram(0);
    } catch (...) {
        splash.reset();
        errorForm(Module, QStringLiteral("initialise"));
        releaseProgram();
        platform::endProgram(1);
    }
}

void saveWindowPlacement()
{
    frmMDIMain* main = mainWindow();
    if (!main)
        return;
    const QString section = QStringLiteral("UserSettings");
    for (const char* key : {"Left", "Top", "Height", "Width", "WindowState"}) {
        const QString name = QString::fromLatin1(key);
        iniCode::writeINIFile(section, name, main->placementValue(name));
    }
}

void exitApplication()
{
    const QString procedure = QStringLiteral("exitApplication");
    // Each step runs even when one before it failed: the program ends in any case.
    guardHandler(Module, procedure, [] {
        if (state().timTimed.lngID <= 0)
            return;
        const platform::Answer answer = platform::messageBox(
            QStringLiteral("The task timer is running, do you want to save the time?"),
            platform::Buttons::YesNo, platform::Icon::None);
        if (answer == platform::Answer::Yes && shell::hooks().doTimerStop)
            shell::hooks().doTimerStop();
    });
    guardHandler(Module, procedure, [] {
        ProgramState& s = state();
        // With the database closed (a failed reconnection) there is no row to remove.
        if (s.usrCurrent.lngUserID > 0 && s.cnnMain.isOpen())
            securityCode::removeLoggedInUser(s.usrCurrent.lngUserID);
    });
    guardHandler(Module, procedure, [] { state().cnnMain.close(); });

    // The windows go once control has left their event handlers (this may run inside one).
    if (frmMDIMain* main = program().main) {
        program().main = nullptr;
        main->hide();
        main->deleteLater();
    }
    platform::endProgram(0);
}

frmMDIMain* mainWindow()
{
    return program().main;
}

void releaseProgram()
{
    Program& running = program();
    delete running.main.data();
    running.main = nullptr;
    if (running.state) {
        running.state->cnnMain.close();
        running.state.reset(); // no longer the current state either
    }
}

} // namespace globalCode
