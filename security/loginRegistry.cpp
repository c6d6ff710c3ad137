// The login registry: the rows of "Users Logged In", one per user logged in at some desk.

#include "security/securityCode.h"

#include "errors/failure.h"
#include "records/program_state.h"
#include "store/commands.h"

namespace securityCode {
namespace {

// The login check runs inside another executor call that may itself be running
// cmdLoggedInUser: the check puts back the parameters it found.
class KeepParameters
{
public:
    // Copies the command's parameter list on construction. The destructor writes each saved value
    // back by index, also when the check throws.
    explicit KeepParameters(Command& command)
        : m_command(command)
        , m_saved(command.parameters())
    {}
    ~KeepParameters()
    {
        for (int i = 0; i < m_saved.size(); ++i)
            m_command.setParameter(i, m_saved.at(i));
    }
    KeepParameters(const KeepParameters&) = delete;
    KeepParameters& operator=(const KeepParameters&) = delete;

private:
    Command& m_command;
    QVariantList m_saved;
};

} // namespace

// Only a RowChanged failure is swallowed; every other failure reaches the caller.
void deleteLoginRow(Recordset& rs)
{
    try {
        rs.deleteCurrent();
    } catch (const Failure& f) {
        if (f.number() != Failure::RowChanged)
            throw;
    }
}

void addLoggedInUser(qint32 userId)
{
    state().cnnMain.execute(
        QStringLiteral("INSERT INTO \"Users Logged In\" (\"lngUserID\") VALUES (?)"), {userId});
}

void removeLoggedInUser(qint32 userId)
{
    Command& command = state().commands.cmdLoggedInUser;
    command.setParameter(0, userId);
    Recordset rs = globalCode::getRecordset(command);
    // Only the first matching row is deleted, so a user with login rows at two desks keeps one.
    if (!rs.eof()) {
        deleteLoginRow(rs);
        rs.updateBatch();
    }
    rs.close();
}

bool userLoggedIn(qint32 userId)
{
    // Any failure, including one from setParameter, is reported and answers false, so the caller
    // treats an unreadable registry as not logged in.
    try {
        Command& command = state().commands.cmdLoggedInUser;
        command.setParameter(0, userId);
        Recordset rs = command.open();
        const bool found = !rs.eof();
        rs.close();
        return found;
    } catch (...) {
        errorForm(QStringLiteral("securityCode"), QStringLiteral("userLoggedIn"));
        return false;
    }
}

bool stillLoggedIn(qint32 userId)
{
    try {
        Command& command = state().commands.cmdLoggedInUser;
        // This is declared before setParameter, so the caller's parameter 0 is restored whether
        // this function returns or throws.
        KeepParameters keep(command);
        command.setParameter(0, userId);
        Recordset rs = globalCode::getRecordset(command);
        const bool found = !rs.eof();
        rs.close();
        return found;
    } catch (...) {
        errorForm(QStringLiteral("securityCode"), QStringLiteral("stillLoggedIn"));
        return false;
    }
}

void usersLoggedIn()
{
    Recordset rs = globalCode::getRecordset(state().commands.cmdLoggedInUsers);
    if (!rs.eof()) {
        // Each row is deleted and written back before the cursor moves on, rather than in one
        // batch at the end.
        rs.moveFirst();
        while (!rs.eof()) {
            deleteLoginRow(rs);
            rs.updateBatch();
            rs.moveNext();
        }
    }
    rs.close();
}

} // namespace securityCode
