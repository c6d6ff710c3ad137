#include "records/cascadeDeletes.h"

#include "records/fields.h"
#include "records/program_state.h"
#include "store/commands.h"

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
            if (rs.value(QStringLiteral("lngID")).toInt() == s.lastAddedTime.id)
                s.lastAddedTime = {};
            rs.deleteCurrent();
            ++deleted;
            rs.moveNext();
        }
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

} // namespace timesheetCode
