#pragma once
// Passwords and logins that need no window.

#include <QString>
#include <QtGlobal>

namespace securityCode {

// The default password given to new users (setting "DefaultPassword" of section "default"); the
// delivered "8461" when the setting is empty, cannot be read or breaks the password rules.
QString defaultPassword();

// Brings an older database up to date: adds the password column to "User Details" when it is
// missing and gives every user without a password the digest of the default password.
void AddPasswordColumn();

// ---- the login registry: who is logged in at some desk ("Users Logged In") ----------------
// Writes a login row for the user (straight on cnnMain, without the executor's login check).
void addLoggedInUser(qint32 userId);
// Removes one login row of the user, if there is one.
void removeLoggedInUser(qint32 userId);
// Whether the user has a login row (straight on cnnMain, without the login check). A failure is
// reported with ("securityCode", "userLoggedIn") and answers false.
bool userLoggedIn(qint32 userId);
// The same through the query executor: the executor's own login check. A failure is reported
// with ("securityCode", "stillLoggedIn") and answers false.
bool stillLoggedIn(qint32 userId);
// Removes every login row, this desk's own included.
void usersLoggedIn();

} // namespace securityCode
