#pragma once
// The fifteen prepared commands on the shared connection, the connection itself, and the query
// executor through which nearly every query runs.

#include "store/engine.h"

#include <functional>

// The prepared commands; parameters are set by position before each run.
struct Commands
{
    Command cmdProjectsByDate;     // all projects by creation date
    Command cmdProjectsByID;       // all projects by identifier
    Command cmdUsersByName;        // all users by last name
    Command cmdProjectByID;        // 0: project id
    Command cmdUserByID;           // 0: user id
    Command cmdTimeByID;           // 0: time entry id
    Command cmdUninvoicedTimes;    // 0: first day, 1: last day
    Command cmdInvoicingReport;    // 0: first day, 1: last day
    Command cmdDetailedReport;     // 0: first day, 1: last day (statement replaced per run)
    Command cmdTimesByProjectUser; // 0: project id, 1: user id
    Command cmdTimesByUserDate;    // 0: user id, 1: day
    Command cmdTimesByUser;        // 0: user id
    Command cmdTimesByProject;     // 0: project id
    Command cmdLoggedInUsers;      // all logged-in rows
    Command cmdLoggedInUser;       // 0: user id
};

// What the store keeps of the program's state: the shared connection, the location it was opened
// with, its prepared commands and the executor's login check. The program state extends it; the
// store reaches the one of the desk the code runs for through currentStore().
struct Store
{
    Connection cnnMain;
    QString strConnectionString; // the location cnnMain was last opened with
    Commands commands;
    bool blnExecuting = false;
    // Asked by the query executor before each query whether the logged-in user, if any, is still
    // logged in. Start-up wires it to the login registry; unset: no check.
    std::function<bool()> loginCheck;

    // The store of the desk the code runs for; raises a Failure when there is none.
    static Store& current();
    static void setCurrent(Store* store);
};

inline Store& currentStore()
{
    return Store::current();
}

namespace globalCode {

// The statement of the detailed activity report as first defined; `conditions` (each starting
// with AND) narrow it further.
QString detailedReportStatement(const QString& conditions = QString());

// Opens cnnMain on the location in the settings ("DatabaseLoc", or the default file) and keeps
// that location in strConnectionString. Raises a Failure when it cannot be opened.
void makeConnection();

// Defines (or redefines) the fifteen commands on the current cnnMain.
void defineCommandObjects();

// Runs a command whose parameters are set and returns its rows. While a user is logged in it
// first checks that the user's login row still exists; a desk whose row has gone is told so and
// the program ends.
Recordset getRecordset(Command& command);

// Builds a one-off command on cnnMain (for statements outside the catalogue).
Command oneOffCommand(const QString& sql, const QString& table = QString(),
                      const QString& key = QString());

} // namespace globalCode
