#pragma once
// One row of "Project Details": a job that time is booked against. Every operation opens its own
// result through the query executor and closes it again.

#include "records/currency.h"
#include "records/dates.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <functional>

class clsProject
{
public:
    qint32 lngProjectID = 0; // 0: stands for no row
    QString strProjectNumber;
    QString strProjectName;
    QString strProjectDescription;
    QString strCustomer;
    QDate datCreated = records::dateZero(); // records::nullDate() once cleared: no date
    QDate datClosed = records::dateZero();
    qint32 lngCreatedByID = 0;
    qint32 lngManagerID = 0;
    Currency curBudgetLabour;
    Currency curBudgetMaterial;
    Currency curBudgetTravel;

    // Fills the record from the row with that identifier; without such a row nothing changes.
    // A Null description is repaired on the way: the row is given "" at once.
    void loadProject(qint32 id);
    // The identifier of the project this desk added last (on the connection now open); when this
    // desk has added none, the highest identifier in the table, 0 when it is empty.
    qint32 getLatestProject() const;
    // Inserts the record as a new row; lngProjectID keeps its value. The project screen's prjEdit
    // is then copied into prjSaved.
    void addProject();
    // Writes the record over the row with that identifier (nothing when there is none); a write
    // of prjEdit is copied into prjSaved.
    void editProject(qint32 id);
    // Deletes the row of the record's own lngProjectID (not its time entries: see
    // timesheetCode::deleteProjectTimes); the record itself is left as it is.
    void deleteProject();
    void copyProject(clsProject& target) const;
    // Resets the record to the empty project: no texts, both dates the null date, no users, no
    // budgets.
    void clear();

    // Shows the record on the project maintenance screen, which installs the handler that does
    // so. Without a handler nothing is shown; a failure is reported with ("clsProject",
    // "Display").
    void Display();
    using DisplayHandler = std::function<void(clsProject&)>;
    static DisplayHandler setDisplayHandler(DisplayHandler handler); // returns the previous one

    friend bool operator==(const clsProject& a, const clsProject& b) = default;
};
