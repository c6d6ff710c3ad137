// tallyroll-admin: makes new Tallyroll Lite databases and writes the reports of one from the
// command line.

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "reporting/reportingCode.h"
#include "security/clsMD5.h"
#include "security/firstDatabase.h"
#include "settings/iniCode.h"
#include "store/schema.h"
#include "tools/demo_office.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/stat.h>

namespace {

const char* const Usage =
    "Usage: tallyroll-admin create LOCATION [--demo] [--program-folder DIR]\n"
    "       tallyroll-admin report invoicing|activity --from DATE --to DATE [--users ID,...]\n"
    "                       --out FILE.xlsx LOCATION [--program-folder DIR]\n"
    "\n"
    "create\n"
    "\n"
    "Makes a new, empty Tallyroll Lite database with the four tables and one Super User\n"
    "(\"System Administrator\", initials ADM) whose password is the default password.\n"
    "\n"
    "LOCATION is either the path of an SQLite database file, which must not exist yet, or a\n"
    "PostgreSQL location postgresql://user@host:port/dbname; the database is created when the\n"
    "server does not have it, and refused when it already holds any of the tables. A password\n"
    "never goes into the location: the server's authentication or ~/.pgpass provides it.\n"
    "An existing database is never overwritten or changed, except one that holds no rows at\n"
    "all (as an interrupted run may leave it): that one is made anew.\n"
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
    "                         missing); by default the settings the program itself reads:\n"
    "                         its own folder, or for an installed program the user's\n"
    "                         ~/.config/tallyroll/tallyroll.ini, then the office's\n"
    "                         /etc/xdg/tallyroll/tallyroll.ini\n"
    "  --help                 show this text\n"
    "\n"
    "The settings file is only read, never written.\n"
    "\n"
    "report\n"
    "\n"
    "Writes the invoicing report or the detailed activity report of the database at LOCATION\n"
    "(given as for create) to FILE.xlsx: the same workbook the reporting screen writes for the\n"
    "same days, of the hours not yet invoiced. The invoicing report has a second worksheet,\n"
    "\"Chart\", with the hours per customer. Nothing is marked invoiced and nothing in the\n"
    "database changes. Whoever can read the database can run it: no login is asked for.\n"
    "\n"
    "  --from DATE, --to DATE the first and the last day of the report, both included, written\n"
    "                         year-month-day (ISO 8601, yyyy-MM-dd, e.g. 2026-03-31); no\n"
    "                         other way of writing a day is taken\n"
    "  --users ID,...         activity only: the report covers these users (their numbers,\n"
    "                         lngUserID), its title naming them as the screen does; every\n"
    "                         user named, or no --users at all, is ALL USERS\n"
    "  --out FILE.xlsx        the workbook written; a file already there is replaced once the\n"
    "                         new one is whole, and left as it was when writing fails\n"
    "  --program-folder DIR   the folder whose tallyroll.ini holds the settings the database\n"
    "                         connection reads (as for create)\n"
    "\n"
    "Exit status 0: the workbook was written. 3: the days hold no hours that are not yet\n"
    "invoiced; no file was written. 1: anything else went wrong (a day that is no day, --from\n"
    "after --to, an unknown user, a file that cannot be written, a database that does not\n"
    "open), said in one line on standard error.\n"
    "\n"
    "Monthly billing from cron, the month before on the 1st at 06:05 (one line in the\n"
    "crontab, where a per-cent sign is written \\%):\n"
    "  5 6 1 * * tallyroll-admin report invoicing --from $(date -d 'last month' +\\%Y-\\%m-01)\n"
    "  --to $(date -d \"$(date +\\%Y-\\%m-01) -1 day\" +\\%F) --out /srv/billing/invoicing.xlsx\n"
    "  postgresql://tally@db.office:5432/hours\n"
    "\n"
    "Every failure is reported as one line on standard error and a non-zero exit status;\n"
    "whatever was made before the failure is removed again, also when the program is\n"
    "interrupted (Ctrl+C, SIGINT or SIGTERM).\n";

// The exit status of a report run over days without hours: nothing is wrong, but nothing was
// written either.
constexpr int NoHoursExit = 3;

// One line on standard error, whatever line breaks the engine's message holds.
int fail(const QString& message)
{
    QString line = message.simplified();
    QTextStream(stderr) << "tallyroll-admin: " << line << Qt::endl;
    return 1;
}

// The tables a database of this program holds.
const QStringList Tables{QStringLiteral("Project Details"), QStringLiteral("User Details"),
                         QStringLiteral("Times"), QStringLiteral("Users Logged In")};

// The Super User, written together with the tables.

// ---- interrupts ------------------------------------------------------------------------------
// While a database is being made, SIGINT and SIGTERM are held off and looked for only where
// whatever was made can still be removed; then the program ends as the signal asks.

sigset_t interruptSignals()
{
    sigset_t interruptSet;
    sigemptyset(&interruptSet);
    sigaddset(&interruptSet, SIGINT);
    sigaddset(&interruptSet, SIGTERM);
    return interruptSet;
}

void holdOffInterrupts(bool hold)
{
    const sigset_t interruptSet = interruptSignals();
    pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &interruptSet, nullptr);
}

bool interrupted()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
}

// Lets the signal held off end the program, with the exit status a shell expects of it.
[[noreturn]] void endInterrupted()
{
    fail(QStringLiteral("interrupted; nothing was made or written."));
    holdOffInterrupts(false);
    std::_Exit(130); // not reached: the signal ends the program first
}

// ---- what was made ---------------------------------------------------------------------------

// Takes away what createDatabase made: the SQLite file, the PostgreSQL database when the server
// did not have it before, or else the four tables (which were refused had any of them been
// there before).
void undoCreate(Connection& connection, const QString& location, bool madeLocation)
{
    const Location loc = Location::parse(location);
    if (loc.engine == Engine::PostgreSQL && !madeLocation && connection.isOpen()) {
        try {
            connection.execute(
                QStringLiteral("DROP TABLE IF EXISTS \"Times\", \"Project Details\", "
                               "\"User Details\", \"Users Logged In\""));
        } catch (const Failure&) {
            // The first failure is the one reported.
        }
    }
    connection.close();
    if (loc.engine == Engine::SQLite) {
        QFile::remove(loc.path);
    } else if (madeLocation) {
        try {
            schema::dropPostgreSQLDatabase(location);
        } catch (const Failure&) {
            // The first failure is the one reported.
        }
    }
}

// Whether an SQLite file holds no rows at all: none but this program's tables, all of them
// empty. A file that is no database does not count as empty.
bool sqliteFileIsEmpty(const QString& path)
{
    const QString name = QStringLiteral("tallyroll-admin-check");
    bool empty = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            // Reading rolls back what an interrupted write left half done.
            QSqlQuery q(db);
            QStringList tables;
            bool read =
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (read && q.next())
                tables << q.value(0).toString();
            empty = read;
            for (const QString& table : tables) {
                if (!Tables.contains(table) && table != QLatin1String("sqlite_sequence")) {
                    empty = false;
                    break;
                }
                QSqlQuery rows(db);
                if (!rows.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteName(table))) ||
                    rows.next()) {
                    empty = false;
                    break;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return empty;
}

// A database that holds no rows in any table, as an interrupted run may leave it, is removed so
// that it can be made anew: the SQLite file, or the four tables of a PostgreSQL database.
// Returns whether there was one. A database with any row in it is left alone.
bool removeEmptyDatabase(const QString& location)
{
    const Location loc = Location::parse(location);
    if (loc.engine == Engine::SQLite) {
        if (!QFileInfo(loc.path).isFile() || !sqliteFileIsEmpty(loc.path))
            return false;
        if (!QFile::remove(loc.path))
            return false; // then creating it is refused, as for any file that exists
        QFile::remove(loc.path + QStringLiteral("-journal"));
        return true;
    }
    Connection connection;
    try {
        connection.open(location);
    } catch (const Failure&) {
        return false; // no database, or not all of its tables: creating it says what is wrong
    }
    for (const QString& table : Tables) {
        QSqlQuery q =
            connection.prepare(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteName(table)));
        connection.run(q, QString());
        if (q.next())
            return false;
    }
    connection.execute(QStringLiteral("DROP TABLE \"Times\", \"Project Details\", \"User "
                                      "Details\", \"Users Logged In\""));
    return true;
}

// The default password, read from the settings file the way the program reads it, but without
// writing anything into it.
QString readDefaultPassword()
{
    const QString path = iniCode::settingsFilePath();
    QFile settings(path);
    if (settings.exists() && !settings.open(QIODevice::ReadOnly))
        throw Failure(Failure::InvalidValue,
                      QStringLiteral("cannot read the settings file %1: %2")
                          .arg(path, settings.errorString()),
                      QStringLiteral("tallyroll-admin"));
    const QString password =
        iniCode::peekINIFile(QStringLiteral("default"), QStringLiteral("DefaultPassword"));
    if (password.isEmpty())
        throw Failure(Failure::InvalidValue,
                      QStringLiteral("cannot read the default password from %1").arg(path),
                      QStringLiteral("tallyroll-admin"));
    return password;
}

// ---- report ----------------------------------------------------------------------------------

// A day written yyyy-MM-dd and nothing else.
std::optional<QDate> isoDay(const QString& text)
{
    static const QRegularExpression written(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!written.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

// The users of --users: identifiers separated by commas.
std::optional<QList<qint32>> userIds(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\d{1,10}$"));
    QList<qint32> ids;
    for (const QString& part : text.split(u',')) {
        const QString id = part.trimmed();
        bool ok = number.match(id).hasMatch();
        const qlonglong value = ok ? id.toLongLong(&ok) : 0;
        if (!ok || value < 1 || value > std::numeric_limits<qint32>::max())
            return std::nullopt;
        ids << qint32(value);
    }
    return ids;
}

// Ends a report run that was interrupted, once its unfinished file has been removed.
struct Interrupted
{
};

// The workbook of a report is written to a file of its own beside `target` and put in its place
// only once it is whole, so that a failure never leaves half a report nor takes an older one.
class ReportOutput
{
public:
    explicit ReportOutput(const QString& target)
        : m_target(QFileInfo(target).absoluteFilePath())
    {}
    ~ReportOutput()
    {
        if (!m_written.isEmpty())
            QFile::remove(m_written);
    }

    // The file to write the workbook to (reportingCode removes it when writing fails).
    QString make()
    {
        const QFileInfo target(m_target);
        QTemporaryFile file(target.dir().filePath(QStringLiteral(".") + target.fileName() +
                                                  QStringLiteral(".XXXXXX")));
        file.setAutoRemove(false);
        if (!file.open())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("cannot write %1: %2")
                              .arg(QDir::toNativeSeparators(m_target), file.errorString()),
                          QStringLiteral("tallyroll-admin"));
        m_written = file.fileName();
        return m_written;
    }

    // Puts the written workbook in the place of the target, with the permissions a new file gets
    // (or those of the file it replaces).
    void keep()
    {
        mode_t mode = 0666;
        struct stat existing = {};
        if (::stat(QFile::encodeName(m_target).constData(), &existing) == 0 &&
            S_ISREG(existing.st_mode)) {
            mode = existing.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode &= ~mask;
        }
        const QByteArray written = QFile::encodeName(m_written);
        ::chmod(written.constData(), mode);
        if (std::rename(written.constData(), QFile::encodeName(m_target).constData()) != 0)
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("cannot write %1: %2")
                              .arg(QDir::toNativeSeparators(m_target),
                                   QString::fromLocal8Bit(std::strerror(errno))),
                          QStringLiteral("tallyroll-admin"));
        m_written.clear();
    }

    // Removes what was written so far, now.
    void discard()
    {
        if (!m_written.isEmpty())
            QFile::remove(m_written);
        m_written.clear();
    }

private:
    QString m_target;
    QString m_written;
};

int reportCommand(const QStringList& args)
{
    const QString kind = args.value(0);
    const bool invoicing = kind == QLatin1String("invoicing");
    if (!invoicing && kind != QLatin1String("activity"))
        return fail(QStringLiteral("report needs invoicing or activity, not \"%1\" (see --help).")
                        .arg(kind));
    QString from, to, users, out, location;
    bool usersGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args.at(++i);
            return true;
        };
        if (a == QLatin1String("--from") || a == QLatin1String("--to") ||
            a == QLatin1String("--out") || a == QLatin1String("--users") ||
            a == QLatin1String("--program-folder")) {
            QString given;
            if (!value(given))
                return fail(QStringLiteral("%1 needs a value (see --help).").arg(a));
            if (a == QLatin1String("--from"))
                from = given;
            else if (a == QLatin1String("--to"))
                to = given;
            else if (a == QLatin1String("--out"))
                out = given;
            else if (a == QLatin1String("--users")) {
                users = given;
                usersGiven = true;
            } else {
                platform::setProgramFolder(QDir(given).absolutePath());
                platform::setInstalledLayout(false);
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option %1 (see --help).").arg(a));
        } else if (location.isEmpty()) {
            location = a;
        } else {
            return fail(QStringLiteral("unexpected argument %1 (see --help).").arg(a));
        }
    }
    if (from.isEmpty() || to.isEmpty())
        return fail(QStringLiteral("report needs --from and --to (see --help)."));
    const std::optional<QDate> start = isoDay(from);
    if (!start)
        return fail(QStringLiteral("--from %1 is not a day written yyyy-MM-dd.").arg(from));
    const std::optional<QDate> end = isoDay(to);
    if (!end)
        return fail(QStringLiteral("--to %1 is not a day written yyyy-MM-dd.").arg(to));
    if (*start > *end)
        return fail(QStringLiteral("--from %1 is after --to %2.").arg(from, to));
    std::optional<QList<qint32>> ids;
    if (usersGiven) {
        if (invoicing)
            return fail(QStringLiteral("--users is for the activity report only."));
        ids = userIds(users);
        if (!ids)
            return fail(
                QStringLiteral("--users %1 is not a list of user numbers such as 3,7.").arg(users));
    }
    if (out.isEmpty())
        return fail(QStringLiteral("report needs --out FILE.xlsx (see --help)."));
    if (location.isEmpty())
        return fail(QStringLiteral("report needs a database location (see --help)."));
    if (!QDir(platform::programFolder()).exists())
        return fail(
            QStringLiteral("the program folder %1 does not exist.").arg(platform::programFolder()));

    ProgramState programState;
    DeskScope desk(programState);
    ReportOutput output(out);
    reportingCode::Outcome outcome;
    try {
        programState.cnnMain.open(location);
        programState.strConnectionString = location;
        globalCode::defineCommandObjects();
        reportingCode::UserChoice choice;
        if (ids)
            choice = reportingCode::chooseUsers(*ids);
        // An interrupt is taken between rows, where the unfinished file can be removed.
        holdOffInterrupts(true);
        reportingCode::Progress progress;
        progress.step = [](qint64, qint64) {
            if (interrupted())
                throw Interrupted();
        };
        const reportingCode::OutputFile file = [&] { return output.make(); };
        outcome = invoicing ? reportingCode::writeTimeReport(*start, *end, file, progress)
                            : reportingCode::writeDetailedTimeReport(*start, *end, choice, file,
                                                                     progress);
        if (interrupted())
            throw Interrupted();
        if (outcome.kind == reportingCode::Outcome::Written)
            output.keep();
    } catch (const Interrupted&) {
        output.discard();
        programState.cnnMain.close();
        endInterrupted();
    } catch (const Failure& f) {
        return fail(f.description());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    programState.cnnMain.close();
    switch (outcome.kind) {
    case reportingCode::Outcome::Written:
        break;
    case reportingCode::Outcome::NoHours:
        fail(outcome.message + u'.');
        return NoHoursExit;
    case reportingCode::Outcome::TooManyRows:
    case reportingCode::Outcome::NoUsers:
        return fail(outcome.message);
    }
    QTextStream(stdout) << "Wrote the " << (invoicing ? "invoicing" : "detailed activity")
                        << " report of " << start->toString(Qt::ISODate) << " to "
                        << end->toString(Qt::ISODate) << " to "
                        << QDir::toNativeSeparators(QFileInfo(out).absoluteFilePath()) << '.'
                        << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Held off for every thread to come; this one takes them as usual until the work begins.
    holdOffInterrupts(true);
    QCoreApplication app(argc, argv);
    holdOffInterrupts(false);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        QTextStream(args.isEmpty() ? stderr : stdout) << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("report"))
        return reportCommand(args.mid(1));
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
            // A folder given by name is the one whose settings file counts, installed or not.
            platform::setInstalledLayout(false);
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
    bool replaced = false;
    bool madeLocation = false;
    QString digest;
    try {
        digest = clsMD5().MD5(readDefaultPassword());
        replaced = removeEmptyDatabase(location);
        // From here on an interrupt waits for the next point where what was made can be
        // removed again. The waits on the way are short: a server gets ten seconds to answer.
        holdOffInterrupts(true);
        madeLocation =
            schema::createDatabase(connection, location, schema::PasswordColumn::Included,
                                   {firstDatabase::superUserRow(digest)});
    } catch (const Failure& f) {
        return fail(f.description());
    }
    if (interrupted()) {
        undoCreate(connection, location, madeLocation);
        endInterrupted();
    }

    // The demonstration office goes in whole or not at all.
    demoOffice::Summary summary;
    if (demo) {
        QSqlDatabase db = connection.database();
        try {
            if (!db.transaction())
                throw Failure(
                    Failure::DatabaseError,
                    QStringLiteral("cannot start a transaction: %1").arg(db.lastError().text()));
            summary = demoOffice::fill(connection, digest, platform::clock().today());
            if (interrupted()) {
                db.rollback();
                db = QSqlDatabase();
                undoCreate(connection, location, madeLocation);
                endInterrupted();
            }
            if (!db.commit())
                throw Failure(Failure::DatabaseError,
                              QStringLiteral("cannot commit: %1").arg(db.lastError().text()));
        } catch (const Failure& f) {
            db.rollback();
            db = QSqlDatabase();
            undoCreate(connection, location, madeLocation);
            return fail(f.description());
        }
    }
    connection.close();

    QTextStream out(stdout);
    out << "Created " << Location::parse(location).toString();
    if (replaced)
        out << " in place of the empty database there";
    out << " with its Super User (ADM)";
    if (demo)
        out << " and a demonstration office: " << summary.users << " more users, "
            << summary.projects << " projects, " << summary.times << " time entries ("
            << summary.invoiced << " invoiced)";
    out << '.' << Qt::endl;
    return 0;
}
