/*
 * Moves one project between a clsProject record and its database row through the shared commands
 * in program state. Loading reads into a temporary record and copies it over only when every field
 * has been read. Adding and editing write the same eleven columns through writeColumns, and a save
 * made on the state's prjEdit is also copied into prjSaved. The state remembers the last added
 * project's id with the connection's generation, for getLatestProject, and deleteProject forgets
 * it. Display hands the record to an installed display hook.
 */
#include "records/clsProject.h"

#include "errors/failure.h"
#include "platform/hooks.h"
#include "records/fields.h"
#include "records/program_state.h"
#include "store/commands.h"

namespace {

const QString ProjectID = QStringLiteral("lngProjectID");
const QString Description = QStringLiteral("memProjectDescription");

clsProject::DisplayHandler& displayHandler()
{
    return platform::hooks().displayProject;
}

Recordset projectRow(qint32 id)
{
    // The one shared command serves every lookup, so its parameter is set anew on each call.
    Command& command = state().commands.cmdProjectByID;
    command.setParameter(0, id);
    return globalCode::getRecordset(command);
}

// The eleven columns an add or an edit writes, in the order they are written.
void writeColumns(Recordset& rs, const clsProject& p)
{
    // The id is not among them: an add takes the one the database gives, read back through
    // lastInsertedId, and an edit keeps the row's own.
    rs.setValue(QStringLiteral("strProjectNumber"), records::storedText(p.strProjectNumber));
    rs.setValue(QStringLiteral("strProjectName"), records::storedText(p.strProjectName));
    rs.setValue(Description, records::storedText(p.strProjectDescription));
    rs.setValue(QStringLiteral("strCustomer"), records::storedText(p.strCustomer));
    rs.setValue(QStringLiteral("datCreated"), p.datCreated);
    rs.setValue(QStringLiteral("datClosed"), p.datClosed);
    rs.setValue(QStringLiteral("lngCreatedByID"), p.lngCreatedByID);
    rs.setValue(QStringLiteral("lngManagerID"), p.lngManagerID);
    // Budgets are stored as their whole count of ten-thousandths; for example, 12.5 is stored as
    // 125000.
    rs.setValue(QStringLiteral("curBudgetLabour"), p.curBudgetLabour.tenThousandths);
    rs.setValue(QStringLiteral("curBudgetMaterial"), p.curBudgetMaterial.tenThousandths);
    rs.setValue(QStringLiteral("curBudgetTravel"), p.curBudgetTravel.tenThousandths);
}

} // namespace

void clsProject::loadProject(qint32 id)
{
    Recordset rs = projectRow(id);
    // When missingRow reports no row, the method returns before anything of the record changes.
    if (records::missingRow(
            rs,
            QStringLiteral("#clsProject.loadProject Cannot find record for selected project ID")))
        return;
    // A null description is turned into empty text in the row itself, and written back, before the
    // fields are read.
    if (rs.value(Description).isNull()) {
        rs.setValue(Description, QStringLiteral(""));
        rs.update();
    }
    // Read into a copy first: a row that cannot be read leaves the record as it was.
    clsProject row;
    row.lngProjectID = records::longField(rs, ProjectID);
    row.strProjectNumber = records::textField(rs, QStringLiteral("strProjectNumber"));
    row.strProjectName = records::textField(rs, QStringLiteral("strProjectName"));
    row.strProjectDescription = records::textField(rs, Description);
    row.strCustomer = records::textField(rs, QStringLiteral("strCustomer"));
    row.datCreated = records::dateField(rs, QStringLiteral("datCreated"));
    row.datClosed = records::dateField(rs, QStringLiteral("datClosed"));
    row.lngCreatedByID = records::longField(rs, QStringLiteral("lngCreatedByID"));
    row.lngManagerID = records::longField(rs, QStringLiteral("lngManagerID"));
    row.curBudgetLabour = records::currencyField(rs, QStringLiteral("curBudgetLabour"));
    row.curBudgetMaterial = records::currencyField(rs, QStringLiteral("curBudgetMaterial"));
    row.curBudgetTravel = records::currencyField(rs, QStringLiteral("curBudgetTravel"));
    rs.close();
    // Only now, with every field read, does the record take the row's values.
    row.copyProject(*this);
}

qint32 clsProject::getLatestProject() const
{
    ProgramState& s = state();
    // Right after an add the new row is this desk's own, whatever other desks add meanwhile.
    if (s.lastAddedProject.id > 0 && s.lastAddedProject.generation == s.cnnMain.generation())
        return s.lastAddedProject.id;

    Recordset rs = globalCode::getRecordset(s.commands.cmdProjectsByID);
    qint32 id = 0;
    if (!rs.eof()) {
        // The latest project is the last row of cmdProjectsByID's result; with no rows the answer
        // is 0.
        rs.moveLast();
        id = records::longField(rs, ProjectID);
    } else {
        records::trace(
            QStringLiteral("#clsProject.getLatestProject Cannot find any project records"));
    }
    rs.close();
    return id;
}

void clsProject::addProject()
{
    ProgramState& s = state();
    Recordset rs = globalCode::getRecordset(s.commands.cmdProjectsByDate);
    rs.addNew();
    writeColumns(rs, *this);
    rs.update();
    // The database's new id is narrowed to qint32 and tagged with the current connection
    // generation.
    s.lastAddedProject = {qint32(rs.lastInsertedId()), s.cnnMain.generation()};
    // Only the state's prjEdit also refreshes prjSaved, so the saved copy matches what was just
    // written.
    if (this == &s.prjEdit)
        copyProject(s.prjSaved);
    rs.close();
}

void clsProject::editProject(qint32 id)
{
    ProgramState& s = state();
    Recordset rs = projectRow(id);
    if (records::missingRow(
            rs,
            QStringLiteral("#clsProject.editProject Cannot find record for selected project ID")))
        return;
    writeColumns(rs, *this);
    rs.update();
    if (this == &s.prjEdit)
        copyProject(s.prjSaved);
    rs.close();
}

void clsProject::deleteProject()
{
    ProgramState& s = state();
    Recordset rs = projectRow(lngProjectID);
    if (records::missingRow(
            rs, QStringLiteral(
                    "#clsProject.deleteProject Error: cannot find project with lngProjectID=") +
                    QString::number(lngProjectID)))
        return;
    rs.deleteCurrent();
    rs.updateBatch();
    rs.close();
    // Forgetting the deleted id keeps getLatestProject from answering with a row that is gone.
    if (s.lastAddedProject.id == lngProjectID)
        s.lastAddedProject = {};
}

// Every field is copied, the id included.
void clsProject::copyProject(clsProject& target) const
{
    target.lngProjectID = lngProjectID;
    target.strProjectNumber = strProjectNumber;
    target.strProjectName = strProjectName;
    target.strProjectDescription = strProjectDescription;
    target.strCustomer = strCustomer;
    target.datCreated = datCreated;
    target.datClosed = datClosed;
    target.lngCreatedByID = lngCreatedByID;
    target.lngManagerID = lngManagerID;
    target.curBudgetLabour = curBudgetLabour;
    target.curBudgetMaterial = curBudgetMaterial;
    target.curBudgetTravel = curBudgetTravel;
}

void clsProject::clear()
{
    lngProjectID = 0;
    strProjectNumber = QStringLiteral("");
    strProjectName = QStringLiteral("");
    strProjectDescription = QStringLiteral("");
    strCustomer = QStringLiteral("");
    datCreated = records::nullDate();
    datClosed = records::nullDate();
    lngCreatedByID = 0;
    lngManagerID = 0;
    curBudgetLabour = Currency{};
    curBudgetMaterial = Currency{};
    curBudgetTravel = Currency{};
}

void clsProject::Display()
{
    try {
        // With no handler installed nothing is shown; any exception the handler throws is reported
        // through errorForm under this class and method.
        if (displayHandler())
            displayHandler()(*this);
    } catch (...) {
        errorForm(QStringLiteral("clsProject"), QStringLiteral("Display"));
    }
}

clsProject::DisplayHandler clsProject::setDisplayHandler(DisplayHandler handler)
{
    // Returns the handler that was installed before.
    return std::exchange(displayHandler(), std::move(handler));
}
