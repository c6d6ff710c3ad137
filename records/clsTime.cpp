#include "records/clsTime.h"

#include "errors/failure.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "records/fields.h"
#include "records/program_state.h"
#include "records/transaction.h"
#include "store/commands.h"

namespace {

const QString TimeID = QStringLiteral("lngID");
const QString UserID = QStringLiteral("lngUserID");
const QString ProjectID = QStringLiteral("lngProjectID");
const QString Description = QStringLiteral("memDescription");
const QString Day = QStringLiteral("datDate");
const QString Hours = QStringLiteral("dblHours");
const QString Invoiced = QStringLiteral("blnInvoiced");

clsTime::DisplayHandler& displayHandler()
{
    return platform::hooks().displayTime;
}

Recordset timeRow(qint32 id)
{
    Command& command = state().commands.cmdTimeByID;
    command.setParameter(0, id);
    return globalCode::getRecordset(command);
}

// An entry is written only on a project that is there, and the project stays until the
// transaction ends: a project another desk deleted meanwhile refuses the entry.
void requireProject(qint32 projectId)
{
    if (!records::lockProject(projectId, false))
        throw Failure(Failure::RowChanged,
                      QStringLiteral("The project of this time entry is no longer there (it was "
                                     "deleted, perhaps at another desk), so the entry was not "
                                     "saved. Choose another project."),
                      QStringLiteral("clsTime"));
}

// Hours go into the double column as the single-precision value the record holds.
QVariant storedHours(float hours)
{
    return double(hours);
}

} // namespace

void clsTime::loadTime(qint32 id)
{
    Recordset rs = timeRow(id);
    if (records::missingRow(
            rs, QStringLiteral("#clsTime.loadTime Cannot find record for selected time ID")))
        return;
    clsTime row;
    row.lngID = records::longField(rs, TimeID);
    row.lngUserID = records::longField(rs, UserID);
    row.lngProjectID = records::longField(rs, ProjectID);
    row.strDescription = records::textField(rs, Description);
    row.datDate = records::dateField(rs, Day);
    row.dblHours = records::hoursField(rs, Hours);
    row.blnInvoiced = records::boolField(rs, Invoiced);
    rs.close();
    row.copyTime(*this);
}

void clsTime::addTime()
{
    ProgramState& s = state();
    Command& command = s.commands.cmdTimesByProjectUser;
    command.setParameter(0, lngProjectID);
    command.setParameter(1, lngUserID);
    // New entries go on the day the timesheet shows; before it has shown one, that is today.
    const QDate day = s.datShownDate.isValid() ? s.datShownDate : platform::clock().today();
    qint32 added = 0;
    // The executor's checks read the project's one row, not the user's entries on it: those are
    // read once, inside the transaction, for the new row.
    Command& first = s.commands.cmdProjectByID;
    first.setParameter(0, lngProjectID);
    records::inOneTransaction(first, [&] {
        requireProject(lngProjectID);
        Recordset rs = globalCode::getRecordset(command);
        rs.addNew();
        rs.setValue(UserID, lngUserID);
        rs.setValue(ProjectID, lngProjectID);
        rs.setValue(Description, records::storedText(strDescription));
        rs.setValue(Day, day);
        rs.setValue(Hours, storedHours(dblHours));
        rs.setValue(Invoiced, false);
        rs.update();
        added = qint32(rs.lastInsertedId());
        rs.close();
    });
    s.lastAddedTime = {added, s.cnnMain.generation()};
    if (this == &s.timEdit)
        copyTime(s.timSaved);
}

void clsTime::editTime(qint32 id)
{
    ProgramState& s = state();
    Command& command = s.commands.cmdTimeByID;
    command.setParameter(0, id);
    bool written = false;
    records::inOneTransaction(command, [&] {
        Recordset rs = timeRow(id);
        if (records::missingRow(
                rs, QStringLiteral("#clsTime.editTime Cannot find record for selected time ID")))
            return;
        // The row as it is now, not as this desk read it: an entry another desk has marked
        // invoiced since then is not written over.
        if (records::boolField(rs, Invoiced))
            throw Failure(
                Failure::RowChanged,
                QStringLiteral("You cannot edit this time as it has been marked as invoiced."),
                QStringLiteral("clsTime"));
        requireProject(lngProjectID);
        rs.setValue(ProjectID, lngProjectID);
        rs.setValue(Day, datDate);
        rs.setValue(Description, records::storedText(strDescription));
        rs.setValue(Hours, storedHours(dblHours));
        rs.update();
        rs.close();
        written = true;
    });
    if (written && this == &s.timEdit)
        copyTime(s.timSaved);
}

void clsTime::deleteTime(qint32 id)
{
    ProgramState& s = state();
    Recordset rs = timeRow(id);
    if (records::missingRow(
            rs, QStringLiteral("#clsTime.deleteTime Cannot find record for selected time ID")))
        return;
    rs.deleteCurrent();
    rs.updateBatch();
    rs.close();
    if (s.lastAddedTime.id == id)
        s.lastAddedTime = {};
}

void clsTime::copyTime(clsTime& target) const
{
    target.lngID = lngID;
    target.lngUserID = lngUserID;
    target.lngProjectID = lngProjectID;
    target.strDescription = strDescription;
    target.datDate = datDate;
    target.dblHours = dblHours;
    target.blnInvoiced = blnInvoiced;
}

void clsTime::clear()
{
    lngID = 0;
    lngUserID = state().usrCurrent.lngUserID;
    lngProjectID = 0;
    strDescription = QStringLiteral("");
    datDate = records::dateZero();
    dblHours = 0;
    blnInvoiced = false;
}

clsTime clsTime::getLatestTime() const
{
    ProgramState& s = state();
    clsTime latest;
    latest.clear();
    // Right after an add the new row is this desk's own, whatever other desks add meanwhile.
    if (s.lastAddedTime.id > 0 && s.lastAddedTime.generation == s.cnnMain.generation()) {
        latest.loadTime(s.lastAddedTime.id);
        return latest;
    }

    Command command = globalCode::oneOffCommand(
        QStringLiteral("SELECT MAX(\"lngID\") AS \"lngMaxID\" FROM \"Times\""));
    Recordset rs = globalCode::getRecordset(command);
    const QVariant highest = rs.eof() ? QVariant() : rs.value(QStringLiteral("lngMaxID"));
    rs.close();
    if (highest.isNull()) {
        records::trace(QStringLiteral("#clsTime.getLatestTime Cannot find any time records"));
        throw Failure(records::InvalidUseOfNull,
                      QStringLiteral("Cannot find any time records: the table of time entries "
                                     "is empty."));
    }
    latest.loadTime(highest.toInt());
    return latest;
}

void clsTime::Display()
{
    if (displayHandler())
        displayHandler()(*this);
}

clsTime::DisplayHandler clsTime::setDisplayHandler(DisplayHandler handler)
{
    return std::exchange(displayHandler(), std::move(handler));
}
