/*
 * Reads, adds, overwrites and deletes rows of "User Details" for a clsUser record, each time
 * through a record set it opens and closes itself. Lookups by identifier go through userRow and
 * then missingRow, so a row that is not there is traced and skipped rather than raised. Adds and
 * edits share writeColumns, which writes no text as Null. After an add or edit of the shared
 * usrEdit record, that record is copied into usrSaved. Display and setDisplayHandler work on one
 * handler kept in the platform hooks.
 */
#include "records/clsUser.h"

#include "errors/failure.h"
#include "platform/hooks.h"
#include "records/fields.h"
#include "records/program_state.h"
#include "store/commands.h"

namespace {

const QString FirstName = QStringLiteral("strFirstName");
const QString LastName = QStringLiteral("strLastName");
const QString Abbreviation = QStringLiteral("strAbbreviation");
const QString SecurityLevel = QStringLiteral("bytSecurityLevel");
const QString Password = QStringLiteral("strPassword");

clsUser::DisplayHandler& displayHandler()
{
    return platform::hooks().displayUser;
}

// The one shared cmdUserByID command is reused, with its first parameter set to id before each
// run.
Recordset userRow(qint32 id)
{
    Command& command = state().commands.cmdUserByID;
    command.setParameter(0, id);
    return globalCode::getRecordset(command);
}

// The columns an add or an edit writes, in the order they are written.
void writeColumns(Recordset& rs, const clsUser& user)
{
    rs.setValue(FirstName, records::storedText(user.strFirstName));
    rs.setValue(LastName, records::storedText(user.strLastName));
    rs.setValue(Abbreviation, records::storedText(user.strAbbreviation));
    rs.setValue(SecurityLevel, uint(user.bytSecurityLevel));
    // The digest goes into the strPassword column; a null digest is written as "" rather than
    // Null.
    rs.setValue(Password, records::storedText(user.strMD5));
}

} // namespace

void clsUser::loadUser(qint32 id)
{
    Recordset rs = userRow(id);
    if (records::missingRow(
            rs, QStringLiteral("#clsUser.loadUser Cannot find record for selected user ID")))
        return;
    // Everything is read before anything changes, so a row that cannot be read leaves the
    // record as it was.
    const qint32 userId = records::longField(rs, QStringLiteral("lngUserID"));
    const QString firstName = records::textField(rs, FirstName);
    const QString lastName = records::textField(rs, LastName);
    const QString abbreviation = records::textField(rs, Abbreviation);
    const quint8 level = records::byteField(rs, SecurityLevel);
    QString digest;
    // The password is the one column repaired rather than raised as a failure. Because the other
    // columns are read first, a Null in any of them throws before this repair, and the row is left
    // unchanged.
    if (rs.value(Password).isNull()) {
        rs.setValue(Password, QStringLiteral(""));
        rs.update();
    } else {
        digest = records::textField(rs, Password);
    }
    rs.close();

    // Fields are assigned only after every read and the close have succeeded.
    lngUserID = userId;
    strFirstName = firstName;
    strLastName = lastName;
    strAbbreviation = abbreviation;
    bytSecurityLevel = level;
    strMD5 = digest;
}

void clsUser::addUser()
{
    ProgramState& s = state();
    Recordset rs = globalCode::getRecordset(s.commands.cmdUsersByName);
    // A missing digest is filled on the record itself from the program state's provider. Without a
    // provider the add fails with 91 before any row is begun.
    if (strMD5.isEmpty()) {
        if (!s.defaultPasswordDigest)
            throw Failure(91, QStringLiteral("The default password is not available."));
        strMD5 = s.defaultPasswordDigest();
    }
    rs.addNew();
    writeColumns(rs, *this);
    rs.update();
    // The copy is made after the insert has succeeded, so a failed insert leaves usrSaved as it
    // was.
    if (this == &s.usrEdit)
        copyUser(s.usrSaved);
    rs.close();
}

void clsUser::editUser(qint32 id)
{
    ProgramState& s = state();
    Recordset rs = userRow(id);
    if (records::missingRow(
            rs, QStringLiteral("#clsUser.editUser Cannot find record for selected user ID")))
        return;
    writeColumns(rs, *this);
    rs.update();
    // Any record other than usrEdit is written without touching usrSaved.
    if (this == &s.usrEdit)
        copyUser(s.usrSaved);
    rs.close();
}

void clsUser::deleteUser()
{
    // The lookup uses the record's own identifier, so a cleared record (0) deletes only a row
    // whose identifier is 0, if there is one.
    Recordset rs = userRow(lngUserID);
    if (records::missingRow(
            rs, QStringLiteral("#clsUser.deleteUser Error: cannot find user with lngUserID=") +
                    QString::number(lngUserID)))
        return;
    rs.deleteCurrent();
    rs.updateBatch();
    rs.close();
}

void clsUser::copyUser(clsUser& target) const
{
    target.lngUserID = lngUserID;
    target.strFirstName = strFirstName;
    target.strLastName = strLastName;
    target.strAbbreviation = strAbbreviation;
    target.bytSecurityLevel = bytSecurityLevel;
    target.strMD5 = strMD5;
}

void clsUser::clear()
{
    lngUserID = 0;
    strFirstName = QStringLiteral("");
    strLastName = QStringLiteral("");
    strAbbreviation = QStringLiteral("");
    bytSecurityLevel = 0;
    strMD5 = QStringLiteral("");
}

void clsUser::Display()
{
    if (displayHandler())
        displayHandler()(*this);
}

// std::exchange hands back the old handler so the caller can reinstall it later.
clsUser::DisplayHandler clsUser::setDisplayHandler(DisplayHandler handler)
{
    return std::exchange(displayHandler(), std::move(handler));
}
