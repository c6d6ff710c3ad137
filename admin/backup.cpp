#include "admin/backup.h"

#include "platform/platform.h"
#include "store/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace adminCode {
namespace {

const QString Source = QStringLiteral("Backup");

// Whether a file holds a backup made today: it was last written today.
bool madeToday(const QFileInfo& file, const QDate& today)
{
    return file.lastModified().date() == today;
}

// An SQLite handle closed on every way out.
struct Handle
{
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
};

// A temporary file in folder that the copy is written to, removed (with any journal the engine
// left beside it) unless it was kept.
class TemporaryCopy
{
public:
    TemporaryCopy(const QString& folder, const QString& extension)
    {
        QTemporaryFile file(
            QDir(folder).filePath(QStringLiteral(".tallyroll-backup-XXXXXX") + extension));
        file.setAutoRemove(false);
        if (!file.open())
            throw BackupFailure(BackupFailure::Other,
                                QStringLiteral("The backup could not be written in the folder "
                                               "%1: %2")
                                    .arg(QDir::toNativeSeparators(folder), file.errorString()));
        m_path = file.fileName();
    }
    ~TemporaryCopy()
    {
        if (m_kept)
            return;
        QFile::remove(m_path);
        QFile::remove(m_path + QStringLiteral("-journal"));
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const QString& path() const { return m_path; }

    // Gives the copy its real name, replacing a file of that name in one step.
    void keepAs(const QString& target)
    {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(m_path.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), error);
        if (error)
            throw BackupFailure(BackupFailure::Other,
                                QStringLiteral("The backup could not be named %1: %2")
                                    .arg(QDir::toNativeSeparators(target),
                                         QString::fromLocal8Bit(error.message())));
        m_kept = true;
    }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace

// The problems PRAGMA integrity_check finds, the first few.
QString sqliteIntegrity(const QString& path)
{
    Handle copy;
    if (sqlite3_open_v2(path.toUtf8().constData(), &copy.db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        return copy.error();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(copy.db, "PRAGMA integrity_check(10)", -1, &statement, nullptr) !=
        SQLITE_OK)
        return copy.error();
    QStringList lines;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
        lines << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    if (result != SQLITE_DONE)
        lines << copy.error();
    sqlite3_finalize(statement);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// A file name made of a database name: letters, digits, "_", "-" and "." only (and no leading
// "."), so that no server database name can lead the dump out of its folder.
QString fileNameOf(const QString& database)
{
    QString name = database;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    return name;
}

// Runs a program to its end; its error output when it failed, an empty text when it succeeded.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return process.errorString();
    process.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return errors.isEmpty() ? QStringLiteral("%1 ended with exit code %2")
                                  .arg(QFileInfo(program).fileName())
                                  .arg(process.exitCode())
                            : errors;
}

} // namespace

BackupFailure::BackupFailure(Kind kind, const QString& text)
    : Failure(Failure::DatabaseError, text, Source)
    , m_kind(kind)
{}

void checkDatabase(const QString& location)
{
    Connection test;
    test.open(location);
    for (const char* table : {"Project Details", "Times", "User Details"}) {
        QSqlQuery query = test.prepare(
            QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quoteName(QString::fromLatin1(table))));
        test.run(query, QString());
        query.next();
    }
}

QString datedName(const QString& stem, const QDate& day, const QString& extension)
{
    return stem + QString::number(day.day()) + QString::number(day.month()) +
           QString::number(day.year()) + extension;
}

QString backupTarget(const QString& stem, const QDate& today, const QString& extension)
{
    const QString dated = datedName(stem, today, QString());
    const QStringList candidates{
        dated + extension,
        dated + today.toString(QStringLiteral("'_'yyyy-MM-dd")) + extension,
    };
    for (const QString& name : candidates) {
        const QFileInfo file(name);
        if (!file.exists() || madeToday(file, today))
            return name;
    }
    for (int n = 2;; ++n) {
        const QString name = dated + today.toString(QStringLiteral("'_'yyyy-MM-dd'_'")) +
                             QString::number(n) + extension;
        const QFileInfo file(name);
        if (!file.exists() || madeToday(file, today))
            return name;
    }
}

namespace {

// The copy's name, and the dated name an older copy keeps when the copy cannot take it.
BackupResult plannedBackup(const QString& stem, const QDate& today, const QString& extension)
{
    BackupResult result;
    result.copy = backupTarget(stem, today, extension);
    const QString dated = datedName(stem, today, extension);
    if (result.copy != dated)
        result.keptOlder = dated;
    return result;
}

} // namespace

void copySQLite(const QString& path, const QString& copyPath, std::chrono::milliseconds lockWait)
{
    // Opened for reading and writing (never created) so that the engine can roll back what a
    // desk that stopped in the middle of a write left behind; nothing is written through it.
    Handle source;
    if (sqlite3_open_v2(path.toUtf8().constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        throw BackupFailure(BackupFailure::Other,
                            QStringLiteral("The database %1 could not be opened: %2")
                                .arg(QDir::toNativeSeparators(path), source.error()));
    sqlite3_busy_timeout(source.db, int(std::min<qint64>(lockWait.count(), 24 * 3600 * 1000)));
    // Pages read straight from the mapped file rather than one read call each.
    sqlite3_exec(source.db, "PRAGMA mmap_size = 4294967296", nullptr, nullptr, nullptr);

    {
        Handle target;
        if (sqlite3_open_v2(copyPath.toUtf8().constData(), &target.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw BackupFailure(BackupFailure::Other,
                                QStringLiteral("The backup could not be written to %1: %2")
                                    .arg(QDir::toNativeSeparators(copyPath), target.error()));
        // The copy is a new file that is thrown away unless it is whole: it needs no journal and
        // no waiting for the disk at every step.
        sqlite3_exec(target.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr,
                     nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
        if (!backup)
            throw BackupFailure(
                BackupFailure::Other,
                QStringLiteral("The backup could not be started: %1").arg(target.error()));
        // All pages in one step, under one read lock: a consistent copy, however busy the other
        // desks are. They may go on reading meanwhile; a desk that writes waits for the copy
        // (within its own lock limit) instead of forcing it to start again.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED)
            throw BackupFailure(BackupFailure::Busy,
                                QStringLiteral("The database was locked by another desk for "
                                               "longer than %1 seconds.")
                                    .arg(double(lockWait.count()) / 1000.0));
        if (stepped != SQLITE_DONE || finished != SQLITE_OK)
            throw BackupFailure(BackupFailure::Other,
                                QStringLiteral("The backup to %1 failed: %2")
                                    .arg(QDir::toNativeSeparators(copyPath),
                                         QString::fromUtf8(sqlite3_errstr(
                                             stepped != SQLITE_DONE ? stepped : finished))));
    }
}

BackupResult backupSQLite(const QString& path, const QDate& today,
                          std::chrono::milliseconds lockWait)
{
    const QFileInfo database(path);
    if (!database.isFile())
        throw BackupFailure(BackupFailure::Other,
                            QStringLiteral("There is no database file %1 to back up.")
                                .arg(QDir::toNativeSeparators(path)));
    BackupResult result = plannedBackup(path.left(path.size() - 4), today, QStringLiteral(".mdb"));

    TemporaryCopy copy(database.absolutePath(), QStringLiteral(".mdb"));
    copySQLite(path, copy.path(), lockWait);
    const QString integrity = sqliteIntegrity(copy.path());
    if (integrity != QLatin1String("ok"))
        throw BackupFailure(BackupFailure::Integrity,
                            QStringLiteral("The backup copy failed its integrity check, so it was "
                                           "removed; no backup was made. Your database itself "
                                           "may be damaged: the check found\n%1")
                                .arg(integrity));
    copy.keepAs(result.copy);
    return result;
}

QString pgDumpProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

BackupResult backupPostgreSQL(const Location& location, const QString& folder, const QDate& today)
{
    const QString pgDump = pgDumpProgram();
    if (pgDump.isEmpty())
        throw BackupFailure(BackupFailure::NoTool,
                            QStringLiteral("This database is kept on a PostgreSQL server. Server "
                                           "databases are backed up with the server's own tools "
                                           "(pg_dump), which are not installed on this computer; "
                                           "ask whoever looks after the server."));
    BackupResult result = plannedBackup(QDir(folder).filePath(fileNameOf(location.database)), today,
                                        QStringLiteral(".dump"));

    TemporaryCopy copy(folder, QStringLiteral(".dump"));
    // The location written out in full, every part encoded, so that no part of it is taken for
    // an option; a password is never in it (the client's ~/.pgpass provides one).
    const QString failed =
        run(pgDump, {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                     QStringLiteral("--file=") + copy.path(),
                     QStringLiteral("--dbname=") + location.toString()});
    if (!failed.isEmpty())
        throw BackupFailure(
            BackupFailure::Other,
            QStringLiteral("pg_dump could not back up the database: %1").arg(failed));
    const QString pgRestore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (!pgRestore.isEmpty()) {
        const QString unreadable = run(pgRestore, {QStringLiteral("--list"), copy.path()});
        if (!unreadable.isEmpty())
            throw BackupFailure(BackupFailure::Integrity,
                                QStringLiteral("The backup copy could not be read back, so it "
                                               "was removed; no backup was made. pg_restore "
                                               "said: %1")
                                    .arg(unreadable));
    }
    copy.keepAs(result.copy);
    return result;
}

} // namespace adminCode
