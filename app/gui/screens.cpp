// The screens of the program and the shell's hooks, registered at start-up. Each subsystem that
// brings a screen adds it here with its navigation key, for example
//     registerScreen(QStringLiteral("Options"), [](frmMDIMain& main) { return new
//     frmOptions(&main); });
// and fills the hooks it provides (shell::hooks().enableToolBar, .changePassword, .doTimerStop).

#include "app/gui/frmMDIMain.h"
#include "app/gui/shell.h"
#include "security/gui/securityScreens.h"

namespace shell {

void registerScreens()
{
    securityCode::registerSecurityScreens();
}

} // namespace shell
