// tallyroll-admin: makes new Tallyroll Lite databases.

#include "app/platform.h"
#include "app/program_state.h"
#include "errors/failure.h"
#include "security/clsMD5.h"
#include "security/securityCode.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDir>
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
    "\n"
    "Options:\n"
    "  --demo                 also fill the database with a small demonstration office\n"
    "  --program-folder DIR   the folder whose tallyroll.ini holds the default password\n"
    "                         (setting DefaultPassword of section [default], \"8461\" when\n"
    "                         missing); by default this program's own folder\n"
    "  --help                 show this text\n";

int fail(const QString& message)
{
    QTextStream(stderr) << "tallyroll-admin: " << message << Qt::endl;
    return 1;
}

void addSuperUser(Connection& connection)
{
    connection.execute(QStringLiteral("INSERT INTO \"User Details\" (\"strFirstName\", "
                                      "\"strLastName\", \"strAbbreviation\", \"bytSecurityLevel\", "
                                      "\"strPassword\") VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("System"), QStringLiteral("Administrator"),
                        QStringLiteral("ADM"), 4, clsMD5().MD5(securityCode::defaultPassword())});
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help"))
        || args.contains(QStringLiteral("-h"))) {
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
    if (!platform::programFolder().isEmpty() && !QDir(platform::programFolder()).exists())
        return fail(QStringLiteral("the program folder %1 does not exist.")
                        .arg(platform::programFolder()));

    ProgramState programState;
    DeskScope desk(programState);
    try {
        schema::createDatabase(programState.cnnMain, location);
        addSuperUser(programState.cnnMain);
        if (demo)
            return fail(QStringLiteral("--demo is not available yet."));
    } catch (const Failure& f) {
        return fail(f.description());
    }
    QTextStream(stdout) << "Created " << location << Qt::endl;
    return 0;
}
