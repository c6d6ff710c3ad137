#pragma once

class MainFrame;

namespace securityCode {

// The password change of the logged-in user ("&Change Password"): the password dialog over the
// main window; the user maintenance screen's copies of the same user follow the new digest.
void changeOwnPassword(MainFrame& main);

} // namespace securityCode
