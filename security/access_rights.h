#pragma once
// What each security level may open: 1 Normal User, 2 Project Manager, 3 Financial User,
// 4 Super User. Any other level (0: nobody logged in) opens only Login and Options.

#include <QString>

namespace securityCode {

// Whether a user of this level may open the screen of a navigation key ("Login",
// "projectMaintenance", "userMaintenance", "timeSheet", "reporting", "Options"); keys compare
// exactly. Unknown keys are never allowed.
bool mayOpen(int level, const QString& key);

// The tool tip of the toolbar button of a key, enabled or not; "" for an unknown key.
QString toolTipFor(const QString& key, bool enabled);

} // namespace securityCode
