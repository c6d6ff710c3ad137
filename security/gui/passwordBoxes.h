#pragma once
// Password boxes show "*" for each character typed, whatever style the desktop gives them.

class QWidget;

namespace securityCode {

// Gives every password box among the children of `window` the "*" password character.
void showPasswordsAsStars(QWidget* window);

} // namespace securityCode
