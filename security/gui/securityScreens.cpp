#include "security/gui/securityScreens.h"

#include "platform/gui/main_frame.h"
#include "records/program_state.h"
#include "security/gui/frmSetPassword.h"

namespace securityCode {

void changeOwnPassword(MainFrame& main)
{
    ProgramState& s = state();
    if (s.usrCurrent.lngUserID <= 0)
        return;
    frmSetPassword dialog(main.frameWindow());
    dialog.displayPasswordForm(s.usrCurrent);
    // The user maintenance screen may hold the same user: keep its digest in step, so that its
    // next OK does not write the old digest back.
    for (clsUser* copy : {&s.usrEdit, &s.usrSaved})
        if (copy->lngUserID == s.usrCurrent.lngUserID)
            copy->strMD5 = s.usrCurrent.strMD5;
}

} // namespace securityCode
