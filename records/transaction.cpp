/*
 * Wraps work on cnnMain in BEGIN and COMMIT, and on failure rolls back and restores the desk's
 * last-added identifiers and executing flag before rethrowing; lockProject locks one project row
 * for use inside such a transaction.
 */
#include "records/transaction.h"

#include "records/program_state.h"
#include "store/commands.h"

namespace records {

void inOneTransaction(Command& first, const std::function<void()>& work)
{
    // The recordset is read and closed at once: only the executor's checks are wanted, before
    // BEGIN.
    globalCode::getRecordset(first).close();
    inTransaction(work);
}

void inTransaction(const std::function<void()>& work)
{
    ProgramState& s = state();
    Connection& connection = s.cnnMain;
    connection.execute(connection.engine() == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                             : QStringLiteral("BEGIN"));
    // Taken after BEGIN; a different generation at failure means the connection was opened again
    // and holds no transaction to roll back.
    const quint64 generation = connection.generation();
    const ProgramState::AddedRow lastProject = s.lastAddedProject;
    const ProgramState::AddedRow lastTime = s.lastAddedTime;
    const bool executing = s.blnExecuting;
    // Restored to its old value on both paths, so a nested call leaves the outer value in place.
    s.blnExecuting = true;
    try {
        work();
        s.blnExecuting = executing;
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        s.blnExecuting = executing;
        // Rows added inside the rolled-back transaction no longer exist, so the identifiers from
        // before return.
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

bool lockProject(qint32 projectId, bool forDelete)
{
    Connection& connection = state().cnnMain;
    QString sql = QStringLiteral(
        "SELECT \"lngProjectID\" FROM \"Project Details\" WHERE \"lngProjectID\" = ?");
    if (connection.engine() == Engine::PostgreSQL)
        sql += forDelete ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR SHARE");
    QSqlQuery query = connection.prepare(sql);
    connection.bind(query, {projectId});
    connection.run(query, QString());
    // True when the row exists; on PostgreSQL the row lock lasts until the transaction ends.
    return query.next();
}

} // namespace records
