#pragma once

namespace securityCode {

// Registers the login screen with the main window's navigation, and the access rights and the
// password change as the main window's hooks.
void registerSecurityScreens();

} // namespace securityCode
