#pragma once
// Passwords and logins that need no window.

#include <QString>
#include <QtGlobal>

class Recordset;
struct ProgramState;

namespace securityCode {

// Hands a program state what it needs of this layer: the executor's login check (while a user
// is logged in, is their login row still there?) and the digest of the default password for
// users added without one. Start-up calls it for its state; so does every desk of a test.
void wireProgramState(ProgramState& state);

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
// Deletes the current row of a record set of login rows. A row another desk removed meanwhile
// is gone already, as wanted: that counts as deleted.
void deleteLoginRow(Recordset& rs);

} // namespace securityCode
