/*
 * Deletes time entries by project or by user through the shared commands in program state,
 * counting and tracing what went. The combined deletes run the entries' delete and the owner's own
 * row delete inside one transaction, entries first. Each delete sets its parameter on the shared
 * command just before use, so the command holds the last id given to it.
 */
#include "records/cascadeDeletes.h"

#include "errors/failure.h"
#include "records/fields.h"
#include "records/program_state.h"
#include "records/transaction.h"
#include "store/commands.h"

#include <functional>

namespace timesheetCode {
namespace {

// Deletes every row of the command's result and returns how many went.
int deleteAll(Command& command)
{
    ProgramState& s = state();
    Recordset rs = globalCode::getRecordset(command);
    int deleted = 0;
    if (!rs.eof()) {
        rs.moveFirst();
        while (!rs.eof()) {
            // When the entry this desk added last is deleted, the state's memory of it is cleared
            // too.
            if (rs.value(QStringLiteral("lngID")).toInt() == s.lastAddedTime.id)
                s.lastAddedTime = {};
            rs.deleteCurrent();
            ++deleted;
            rs.moveNext();
        }
        // The deletions are marked row by row and written in one batch, and only when there was a
        // row to delete.
        rs.updateBatch();
    }
    rs.close();
    return deleted;
}

} // namespace

void deleteProjectTimes(qint32 projectId)
{
    Command& command = state().commands.cmdTimesByProject;
    command.setParameter(0, projectId);
    const int deleted = deleteAll(command);
    records::trace(
        QStringLiteral("#timesheetCode#deleteProjectTimes %1 records deleted").arg(deleted));
}

void deleteUserTimes(qint32 userId)
{
    Command& command = state().commands.cmdTimesByUser;
    command.setParameter(0, userId);
    const int deleted = deleteAll(command);
    records::trace(
        QStringLiteral("#timesheetCode#deleteUserTimes %1 records deleted").arg(deleted));
}

void deleteProjectAndTimes(qint32 projectId)
{
    Command& first = state().commands.cmdProjectByID;
    first.setParameter(0, projectId);
    records::inOneTransaction(first, [projectId] {
        // The project's row first: a desk writing an entry on it meanwhile either finishes
        // before, and its entry goes too, or finds the project gone.
        records::lockProject(projectId, true);
        deleteProjectTimes(projectId);
        clsProject project;
        project.lngProjectID = projectId;
        project.deleteProject();
    });
}

void deleteUserAndTimes(qint32 userId)
{
    Command& first = state().commands.cmdUserByID;
    first.setParameter(0, userId);
    records::inOneTransaction(first, [userId] {
        deleteUserTimes(userId);
        clsUser user;
        user.lngUserID = userId;
        user.deleteUser();
    });
}

} // namespace timesheetCode
