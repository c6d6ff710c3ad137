/*
 * Keeps the process-wide current Store and the start-up and query functions that work on it.
 * makeConnection opens cnnMain and records its location, defineCommandObjects then attaches the
 * catalogue of statements to that connection, and getRecordset runs one of them, first reopening a
 * connection the server closed and checking the login. Store::setCurrent must have been called
 * before any of them, since each reaches the connection through currentStore(). Every table and
 * column name is quoted, because names such as Project Details contain spaces.
 */
#include "store/commands.h"

#include "errors/failure.h"
#include "platform/platform.h"
#include "settings/iniCode.h"

namespace {
// One pointer for the whole process; setCurrent(nullptr) makes current() raise again.
Store* currentStoreOf = nullptr;
}

Store& Store::current()
{
    // Any call before setCurrent ends here with a Failure instead of a null reference.
    if (!currentStoreOf)
        throw Failure(91, QStringLiteral("The program has not been started."));
    return *currentStoreOf;
}

void Store::setCurrent(Store* store)
{
    currentStoreOf = store;
}

namespace globalCode {
namespace {

// Table names handed to define with each command, for the record sets it returns.
const QString ProjectDetails = QStringLiteral("Project Details");
const QString UserDetails = QStringLiteral("User Details");
const QString Times = QStringLiteral("Times");
const QString UsersLoggedIn = QStringLiteral("Users Logged In");

// The projects, users and times of the reports, joined so that an entry whose project or user
// is gone is left out.
const char* const ReportJoin =
    "FROM \"User Details\" INNER JOIN (\"Project Details\" INNER JOIN \"Times\" "
    "ON \"Project Details\".\"lngProjectID\" = \"Times\".\"lngProjectID\") "
    "ON \"User Details\".\"lngUserID\" = \"Times\".\"lngUserID\" "
    "WHERE \"Times\".\"datDate\" BETWEEN ? AND ? AND \"Times\".\"blnInvoiced\" = FALSE ";

// Orders text as people expect, without regard to letter case, the same on both engines.
QString byText(const QString& column)
{
    // The engine is read when the statement is built, so this must come after cnnMain is opened:
    // "strLastName" becomes "strLastName" COLLATE NOCASE on SQLite and lower("strLastName") on
    // PostgreSQL, and a connection reopened on the other engine needs the commands defined again.
    return currentStore().cnnMain.engine() == Engine::SQLite
               ? column + QStringLiteral(" COLLATE NOCASE")
               : QStringLiteral("lower(%1)").arg(column);
}

} // namespace

// The text of conditions goes right after the date range and ORDER BY follows it directly, so each
// condition must start with AND and end with a space; the two placeholders stay first day and last
// day.
QString detailedReportStatement(const QString& conditions)
{
    return QStringLiteral("SELECT \"Times\".\"datDate\" AS \"datDate\", \"Project "
                          "Details\".\"strCustomer\" AS \"strCustomer\", "
                          "\"Times\".\"lngProjectID\" AS \"lngProjectID\", \"Project "
                          "Details\".\"strProjectName\" AS \"strProjectName\", "
                          "\"Project Details\".\"strProjectNumber\" AS \"strProjectNumber\", "
                          "\"Times\".\"lngUserID\" AS \"lngUserID\", "
                          "\"User Details\".\"strFirstName\" AS \"strFirstName\", \"User "
                          "Details\".\"strLastName\" AS \"strLastName\", "
                          "\"Times\".\"memDescription\" AS \"memDescription\", "
                          "\"Times\".\"dblHours\" AS \"dblHours\" ") +
           QLatin1String(ReportJoin) + conditions +
           QStringLiteral("ORDER BY \"Times\".\"datDate\", \"Times\".\"lngUserID\", "
                          "\"Project Details\".\"strCustomer\", \"Times\".\"lngProjectID\", "
                          "\"Times\".\"lngID\"");
}

// The location is stored before the open, so after a failed open strConnectionString already names
// the new location, and getRecordset reopens from it.
void makeConnection()
{
    Store& s = currentStore();
    const QString location = iniCode::databaseLocation(); // the default file when none is set
    s.strConnectionString = location;
    s.cnnMain.open(location);
}

// Calling this again drops every prepared query, since define resets it; parameters already set on
// a command are kept.
void defineCommandObjects()
{
    Store& s = currentStore();
    Connection* c = &s.cnnMain;
    Commands& k = s.commands;
    const QString pid = QStringLiteral("lngProjectID");
    const QString uid = QStringLiteral("lngUserID");
    const QString tid = QStringLiteral("lngID");

    k.cmdProjectsByDate.define(
        c,
        QStringLiteral(
            "SELECT * FROM \"Project Details\" ORDER BY \"datCreated\", \"lngProjectID\""),
        ProjectDetails, pid);
    k.cmdProjectsByID.define(
        c, QStringLiteral("SELECT * FROM \"Project Details\" ORDER BY \"lngProjectID\""),
        ProjectDetails, pid);
    k.cmdUsersByName.define(c,
                            QStringLiteral("SELECT * FROM \"User Details\" ORDER BY %1")
                                .arg(byText(QStringLiteral("\"strLastName\""))),
                            UserDetails, uid);
    k.cmdProjectByID.define(
        c, QStringLiteral("SELECT * FROM \"Project Details\" WHERE \"lngProjectID\" = ?"),
        ProjectDetails, pid);
    k.cmdUserByID.define(c,
                         QStringLiteral("SELECT * FROM \"User Details\" WHERE \"lngUserID\" = ?"),
                         UserDetails, uid);
    k.cmdTimeByID.define(c, QStringLiteral("SELECT * FROM \"Times\" WHERE \"lngID\" = ?"), Times,
                         tid);
    // The dates bind by position through setParameter(0) and setParameter(1), in the order of the
    // placeholders.
    k.cmdUninvoicedTimes.define(
        c,
        QStringLiteral("SELECT * FROM \"Times\" WHERE \"datDate\" BETWEEN ? "
                       "AND ? AND \"blnInvoiced\" = FALSE ORDER BY \"lngID\""),
        Times, tid);
    k.cmdInvoicingReport.define(
        c, QStringLiteral("SELECT \"Project Details\".\"strCustomer\" AS \"strCustomer\", "
                          "\"Times\".\"lngProjectID\" AS \"lngProjectID\", "
                          "\"Project Details\".\"strProjectName\" AS \"strProjectName\", "
                          "\"Project Details\".\"strProjectNumber\" AS \"strProjectNumber\", "
                          "\"Times\".\"lngUserID\" AS \"lngUserID\", "
                          "\"User Details\".\"strFirstName\" AS \"strFirstName\", \"User "
                          "Details\".\"strLastName\" AS \"strLastName\", "
                          "SUM(\"Times\".\"dblHours\") AS \"SumOfdblHours\" ") +
               QLatin1String(ReportJoin) +
               QStringLiteral(
                   "GROUP BY \"Project Details\".\"strCustomer\", \"Times\".\"lngProjectID\", "
                   "\"Project Details\".\"strProjectName\", "
                   "\"Project Details\".\"strProjectNumber\", \"Times\".\"lngUserID\", "
                   "\"User Details\".\"strFirstName\", \"User Details\".\"strLastName\" "
                   "ORDER BY \"Project Details\".\"strCustomer\", "
                   "\"Project Details\".\"strProjectNumber\", \"Times\".\"lngProjectID\", "
                   "\"User Details\".\"strLastName\", \"Times\".\"lngUserID\""));
    // Given no table or key; the report's text is swapped per run with setText, which keeps the
    // prepared query when the new text is the same.
    k.cmdDetailedReport.define(c, detailedReportStatement());
    k.cmdTimesByProjectUser.define(
        c,
        QStringLiteral("SELECT * FROM \"Times\" WHERE \"lngProjectID\" = ? "
                       "AND \"lngUserID\" = ? ORDER BY \"datDate\", \"lngID\""),
        Times, tid);
    k.cmdTimesByUserDate.define(
        c,
        QStringLiteral("SELECT * FROM \"Times\" WHERE \"lngUserID\" = ? AND "
                       "\"datDate\" = ? ORDER BY \"datDate\", \"lngID\""),
        Times, tid);
    k.cmdTimesByUser.define(c, QStringLiteral("SELECT * FROM \"Times\" WHERE \"lngUserID\" = ?"),
                            Times, tid);
    k.cmdTimesByProject.define(
        c, QStringLiteral("SELECT * FROM \"Times\" WHERE \"lngProjectID\" = ?"), Times, tid);
    // Defined with a table but no key column.
    k.cmdLoggedInUsers.define(c, QStringLiteral("SELECT * FROM \"Users Logged In\""),
                              UsersLoggedIn);
    k.cmdLoggedInUser.define(
        c, QStringLiteral("SELECT * FROM \"Users Logged In\" WHERE \"lngUserID\" = ?"),
        UsersLoggedIn);
}

Recordset getRecordset(Command& command)
{
    Store& s = currentStore();
    // A call made while the flag is already set is nested inside another one: it skips the reopen
    // and the login check and leaves the flag for the outer call to clear.
    const bool checking = !s.blnExecuting;
    // A server that restarted has closed the shared connection: open it again (once) before
    // anything else, so that the restart costs the desk nothing. The commands prepare themselves
    // again on the new connection. A server that cannot be reached raises its failure here.
    if (checking && s.cnnMain.closedByServer())
        s.cnnMain.open(s.strConnectionString);
    if (checking) {
        // Set before the check, so any query the check runs through getRecordset takes the nested
        // path above.
        s.blnExecuting = true;
        bool lost = false;
        try {
            lost = s.loginCheck && !s.loginCheck();
        } catch (...) {
            // An exception from the check clears the flag before it travels on, so the next call
            // checks again.
            s.blnExecuting = false;
            throw;
        }
        if (lost) {
            s.blnExecuting = false;
            platform::messageBox(QStringLiteral("You dont seem to be logged in any more.  Please "
                                                "log in again.\nTallyroll Lite will now exit"),
                                 platform::Buttons::Ok, platform::Icon::None);
            platform::endProgram(0);
        }
    }
    // Clears the flag when open returns or throws, but only in the outer call that set it (active
    // is checking).
    struct Reset
    {
        Store& s;
        bool active;
        ~Reset()
        {
            if (active)
                s.blnExecuting = false;
        }
    } reset{s, checking};
    return command.open();
}

Command oneOffCommand(const QString& sql, const QString& table, const QString& key)
{
    Command command;
    // The command keeps the address of this store's cnnMain, so it must not be run after that
    // store is gone.
    command.define(&currentStore().cnnMain, sql, table, key);
    return command;
}

} // namespace globalCode
