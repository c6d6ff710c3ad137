#include "security/gui/securityScreens.h"

#include "app/gui/frmMDIMain.h"
#include "app/gui/shell.h"
#include "records/program_state.h"
#include "security/gui/enableToolBar.h"
#include "security/gui/frmLogin.h"
#include "security/gui/frmSetPassword.h"

namespace securityCode {
namespace {

void changeOwnPassword(frmMDIMain& main)
{
    ProgramState& s = state();
    if (s.usrCurrent.lngUserID <= 0)
        return;
    frmSetPassword dialog(&main);
    dialog.displayPasswordForm(s.usrCurrent);
    // The user maintenance screen may hold the same user: keep its digest in step, so that its
    // next OK does not write the old digest back.
    for (clsUser* copy : {&s.usrEdit, &s.usrSaved})
        if (copy->lngUserID == s.usrCurrent.lngUserID)
            copy->strMD5 = s.usrCurrent.strMD5;
}

} // namespace

void registerSecurityScreens()
{
    shell::registerScreen(QStringLiteral("Login"),
                          [](frmMDIMain& main) -> QWidget* { return new frmLogin(main); });
    shell::hooks().enableToolBar = [](frmMDIMain& main) { enableToolBar(main); };
    shell::hooks().changePassword = changeOwnPassword;
}

} // namespace securityCode
