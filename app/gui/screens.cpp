// The screens of the program and the shell's hooks, registered at start-up. Each subsystem that
// brings a screen adds it here with its navigation key, and fills the hooks it provides
// (shell::hooks().enableToolBar, .changePassword, .doTimerStop).

#include "app/gui/frmMDIMain.h"
#include "app/gui/shell.h"
#include "app/gui/startup.h"
#include "maintenance/gui/frmProjectMaintenance.h"
#include "maintenance/gui/frmUserMaintenance.h"
#include "platform/gui/main_frame.h"
#include "records/clsTime.h"
#include "reporting/gui/frmReport.h"
#include "security/gui/enableToolBar.h"
#include "security/gui/frmLogin.h"
#include "security/gui/securityScreens.h"
#include "timesheet/gui/frmTime.h"
#include "timesheet/gui/frmTimeSheetNew.h"
#include "timesheet/gui/taskTimer.h"

namespace shell {

void registerScreens()
{
    registerScreen(QStringLiteral("Login"),
                   [](MainFrame& main) -> QWidget* { return new frmLogin(main); });
    registerScreen(QStringLiteral("projectMaintenance"),
                   [](MainFrame& main) -> QWidget* { return new frmProjectMaintenance(main); });
    registerScreen(QStringLiteral("userMaintenance"),
                   [](MainFrame& main) -> QWidget* { return new frmUserMaintenance(main); });
    hooks().enableToolBar = [](MainFrame& main) { securityCode::enableToolBar(main); };
    hooks().changePassword = securityCode::changeOwnPassword;
    registerScreen(QStringLiteral("timeSheet"),
                   [](MainFrame& main) -> QWidget* { return new frmTimeSheetNew(main); });
    hooks().doTimerStop = [] {
        if (frmMDIMain* main = globalCode::mainWindow())
            timesheetCode::doTimerStop(*main);
    };
    registerScreen(QStringLiteral("reporting"),
                   [](MainFrame& main) -> QWidget* { return new frmReport(main); });
    clsTime::setDisplayHandler([](clsTime& record) {
        if (frmMDIMain* main = globalCode::mainWindow())
            frmTime::displayTime(*main, record);
    });
}

} // namespace shell
