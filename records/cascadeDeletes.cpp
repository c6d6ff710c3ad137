#include "records/cascadeDeletes.h"

#include "errors/failure.h"
#include "records/fields.h"
#include "records/program_state.h"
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

// Runs work in one transaction on cnnMain: all of it is written, or none of it
// when any part fails; the failure then goes on to the caller. `first` (its
// parameters set) is read before the transaction begins, so that the executor's
// own checks come first: the login row, and a connection the server closed
// opened again. Inside the transaction the executor makes neither check:
// opening the connection again there would carry the rest of the work outside
// the transaction, and the statements on the lost connection fail instead.
void inOneTransaction(Command& first, const std::function<void()>& work)
{
    ProgramState& s = state();
    globalCode::getRecordset(first).close();

    Connection& connection = s.cnnMain;
    // SQLite: the write lock is taken at once, so that two desks deleting at the
    // same time wait for each other instead of both failing halfway.
    connection.execute(connection.engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                             : QStringLiteral("BEGIN"));
    const quint64 generation = connection.generation();
    const ProgramState::AddedRow lastProject = s.lastAddedProject;
    const ProgramState::AddedRow lastTime = s.lastAddedTime;
    const bool executing = s.blnExecuting;
    s.blnExecuting = true;
    try {
        work();
        s.blnExecuting = executing;
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        s.blnExecuting = executing;
        s.lastAddedProject = lastProject;
        s.lastAddedTime = lastTime;
        if (connection.isOpen() && connection.generation() == generation) {
            try {
                connection.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // A connection that failed this far has ended the transaction itself.
            }
        }
        throw;
    }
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
    inOneTransaction(first, [projectId] {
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
    inOneTransaction(first, [userId] {
        deleteUserTimes(userId);
        clsUser user;
        user.lngUserID = userId;
        user.deleteUser();
    });
}

} // namespace timesheetCode
