#pragma once
// Passwords and logins that need no window.

#include <QString>

namespace securityCode {

// The default password given to new users (setting "DefaultPassword" of section "default").
QString defaultPassword();

// Brings an older database up to date: adds the password column to "User Details" when it is
// missing and gives every user without a password the digest of the default password.
void AddPasswordColumn();

} // namespace securityCode
