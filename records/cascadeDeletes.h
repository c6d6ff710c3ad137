#pragma once
// The cascade deletes: every time entry of a project or of a user goes before
// the project or the user itself, invoiced entries included.

#include <QtGlobal>

namespace timesheetCode {

// Deletes every time entry of the project; nothing of other projects.
void deleteProjectTimes(qint32 projectId);
// Deletes every time entry of the user, on all projects and days; nothing of
// other users.
void deleteUserTimes(qint32 userId);

// Deletes every time entry of the project and then the project's row, in one
// transaction: both go or neither does. A failure on the way (the database
// refusing a row, a row another desk changed meanwhile, a lost connection)
// undoes what was deleted and goes on to the caller.
void deleteProjectAndTimes(qint32 projectId);
// The same for a user: every time entry of the user, then the user's row, or
// nothing.
void deleteUserAndTimes(qint32 userId);

} // namespace timesheetCode
