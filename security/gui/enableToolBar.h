#pragma once

class MainFrame;

namespace securityCode {

// Sets the main window's toolbar buttons (enabled state and tool tip) and menu items for the
// security level of the logged-in user.
void enableToolBar(MainFrame& main);

} // namespace securityCode
