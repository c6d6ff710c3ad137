// tallyroll-admin: makes new Tallyroll Lite databases.

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "security/clsMD5.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/schema.h"
#include "tools/demo_office.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTextStream>

namespace {

const char* const Usage =
    "Usage: tallyroll-admin create LOCATION [--demo] [--program-folder DIR]\n"
    "\n"
    "Makes a new, empty Tallyroll Lite database with the four tables and one Super User\n"
    "(\"System Administrator\", initials ADM) whose password is the default password.\n"
    "\n"
    "LOCATION is either the path of an SQLite database file, which must not exist yet, or a\n"
    "PostgreSQL location postgresql://user@host:port/dbname; the database is created when the\n"
    "server does not have it, and refused when it already holds any of the tables. A password\n"
    "never goes into the location: the server's authentication or ~/.pgpass provides it.\n"
    "An existing database is never overwritten or changed.\n"
    "\n"
    "Options:\n"
    "  --demo                 also fill the database with a small demonstration office, so\n"
    "                         that there is something to look at: eight people of all four\n"
    "                         security levels (1 Normal User, 2 Project Manager, 3 Financial\n"
    "                         User, 4 Super User), five customers, twelve projects (two of them\n"
    "                         internal, some closed) with budgets, and time entries on the\n"
    "                         weekdays of the last four months up to today; entries older than\n"
    "                         six weeks are marked invoiced. Every demo user has the default\n"
    "                         password, like the Super User.\n"
    "  --program-folder DIR   the folder whose tallyroll.ini holds the default password\n"
    "                         (setting DefaultPassword of section [default], \"8461\" when\n"
    "                         missing); by default this program's own folder\n"
    "  --help                 show this text\n"
    "\n"
    "Every failure is reported as one line on standard error and a non-zero exit status;\n"
    "whatever was made before the failure is removed again.\n";

// One line on standard error, whatever line breaks the engine's message holds.
int fail(const QString& message)
{
    QString line = message.simplified();
    QTextStream(stderr) << "tallyroll-admin: " << line << Qt::endl;
    return 1;
}

void addSuperUser(Connection& connection, const QString& digest)
{
    connection.execute(QStringLiteral("INSERT INTO \"User Details\" (\"strFirstName\", "
                                      "\"strLastName\", \"strAbbreviation\", \"bytSecurityLevel\", "
                                      "\"strPassword\") VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("System"), QStringLiteral("Administrator"),
                        QStringLiteral("ADM"), 4, digest});
}

// Takes away what createDatabase made: the SQLite file, or the four PostgreSQL tables (which
// were refused had any of them been there before).
void undoCreate(Connection& connection, const QString& location)
{
    const Location loc = Location::parse(location);
    if (loc.engine == Engine::PostgreSQL && connection.isOpen()) {
        try {
            connection.execute(
                QStringLiteral("DROP TABLE IF EXISTS \"Times\", \"Project Details\", "
                               "\"User Details\", \"Users Logged In\""));
        } catch (const Failure&) {
            // The first failure is the one reported.
        }
    }
    connection.close();
    if (loc.engine == Engine::SQLite)
        QFile::remove(loc.path);
}

// The default password, read from the settings file the way the program reads it. Whatever the
// settings code would show in a window is collected into the failure instead.
QString readDefaultPassword()
{
    QStringList shown;
    const auto previousBox =
        platform::setMessageBoxHandler([&shown](const platform::MessageBoxRequest& request) {
            shown << request.text;
            return platform::Answer::Ok;
        });
    const auto previousError =
        setErrorFormHandler([&shown](const ErrorReport& report) { shown << report.description; });
    const QString password = securityCode::defaultPassword();
    platform::setMessageBoxHandler(previousBox);
    setErrorFormHandler(previousError);
    if (password.isEmpty())
        throw Failure(Failure::InvalidValue,
                      QStringLiteral("cannot read the default password from %1%2")
                          .arg(iniCode::settingsFilePath(),
                               shown.isEmpty()
                                   ? QString()
                                   : QStringLiteral(": ") + shown.join(QStringLiteral("; "))),
                      QStringLiteral("tallyroll-admin"));
    return password;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        QTextStream(args.isEmpty() ? stderr : stdout) << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    bool demo = false;
    QString location;
    QString command;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--program-folder")) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("--program-folder needs a folder."));
            platform::setProgramFolder(QDir(args.at(++i)).absolutePath());
        } else if (a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1 (see --help).").arg(a));
        } else if (command.isEmpty()) {
            command = a;
        } else if (location.isEmpty()) {
            location = a;
        } else {
            return fail(QStringLiteral("unexpected argument %1 (see --help).").arg(a));
        }
    }
    if (command != QLatin1String("create"))
        return fail(QStringLiteral("unknown command \"%1\" (see --help).").arg(command));
    if (location.isEmpty())
        return fail(QStringLiteral("create needs a database location (see --help)."));
    if (!QDir(platform::programFolder()).exists())
        return fail(
            QStringLiteral("the program folder %1 does not exist.").arg(platform::programFolder()));

    ProgramState programState;
    DeskScope desk(programState);
    Connection& connection = programState.cnnMain;
    QString digest;
    try {
        digest = clsMD5().MD5(readDefaultPassword());
        schema::createDatabase(connection, location);
    } catch (const Failure& f) {
        return fail(f.description());
    }

    // The Super User and the demo office go in together or not at all.
    demoOffice::Summary summary;
    QSqlDatabase db = connection.database();
    try {
        if (!db.transaction())
            throw Failure(
                Failure::DatabaseError,
                QStringLiteral("cannot start a transaction: %1").arg(db.lastError().text()));
        addSuperUser(connection, digest);
        if (demo)
            summary = demoOffice::fill(connection, digest, platform::clock().today());
        if (!db.commit())
            throw Failure(Failure::DatabaseError,
                          QStringLiteral("cannot commit: %1").arg(db.lastError().text()));
    } catch (const Failure& f) {
        db.rollback();
        db = QSqlDatabase();
        undoCreate(connection, location);
        return fail(f.description());
    }
    db = QSqlDatabase();
    connection.close();

    QTextStream out(stdout);
    out << "Created " << Location::parse(location).toString() << " with its Super User (ADM)";
    if (demo)
        out << " and a demonstration office: " << summary.users << " more users, "
            << summary.projects << " projects, " << summary.times << " time entries ("
            << summary.invoiced << " invoiced)";
    out << '.' << Qt::endl;
    return 0;
}
