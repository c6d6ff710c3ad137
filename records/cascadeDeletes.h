#pragma once
// The cascade deletes: every time entry of a project or of a user goes before the project or the
// user itself, invoiced entries included.

#include <QtGlobal>

namespace timesheetCode {

// Deletes every time entry of the project; nothing of other projects.
void deleteProjectTimes(qint32 projectId);
// Deletes every time entry of the user, on all projects and days; nothing of other users.
void deleteUserTimes(qint32 userId);

} // namespace timesheetCode
