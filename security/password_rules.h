#pragma once

#include <QString>

namespace securityCode {

// 1 when text is a valid password (3 to 10 characters, each an ASCII digit or letter), 2 when it
// is shorter than 3 characters, 3 when longer than 10, 4 when it holds another character.
int validatePassword(const QString& text);

} // namespace securityCode
