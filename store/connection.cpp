#include "errors/failure.h"
#include "settings/iniCode.h"
#include "store/engine.h"
#include "store/schema.h"
#include "store/storeInternals.h"
#include "store/valueKinds.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <sqlite3.h>

namespace {

using std::chrono::milliseconds;

// A limit from section "default" of the settings file, in seconds; fallback when it is not set or
// not a positive number. Nothing is written into the file: the defaults live here.
milliseconds limitSetting(const QString& key, milliseconds fallback)
{
    bool ok = false;
    const double seconds =
        iniCode::readINIFile(QStringLiteral("default"), key).trimmed().toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > 24 * 3600)
        return fallback;
    return milliseconds(std::max<qint64>(1, qRound64(seconds * 1000)));
}

QString secondsText(milliseconds limit)
{
    return QString::number(double(limit.count()) / 1000.0);
}

} // namespace

Failure engineFailure(const Connection& connection, QString text, const QString& code,
                      const QString& what)
{
    text = text.trimmed();
    if (!what.isEmpty())
        text = what + QStringLiteral(": ") + text;
    bool lock = false;
    bool statement = false;
    if (connection.engine() == Engine::PostgreSQL) {
        lock = code == QLatin1String("55P03");      // lock_not_available: lock_timeout
        statement = code == QLatin1String("57014"); // query_canceled: statement_timeout
    } else {
        bool ok = false;
        const int result = code.toInt(&ok);
        lock = ok && (result & 0xff) == SQLITE_BUSY;
    }
    if (lock)
        return Failure(Failure::TimedOut,
                       QStringLiteral("Another desk held a lock on the data needed for longer "
                                      "than %1 seconds (LockTimeout in section [default] of the "
                                      "settings file), so the work was stopped. Try again in a "
                                      "moment. The database said: %2")
                           .arg(secondsText(connection.lockTimeout()), text),
                       StoreSource);
    if (statement)
        return Failure(Failure::TimedOut,
                       QStringLiteral("The database did not finish within %1 seconds "
                                      "(StatementTimeout in section [default] of the settings "
                                      "file), so the work was stopped. The database said: %2")
                           .arg(secondsText(connection.statementTimeout()), text),
                       StoreSource);
    return Failure(Failure::DatabaseError, text, StoreSource);
}

namespace {

Failure queryFailure(const Connection& connection, const QSqlError& error, const QString& what)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return engineFailure(connection, text, error.nativeErrorCode(), what);
}

} // namespace

Failure connectionClosed()
{
    return Failure(Failure::DatabaseError, QStringLiteral("The database connection is closed."),
                   StoreSource);
}

Connection::Connection()
    : m_statements(std::make_unique<StatementCache>())
{
    static QAtomicInteger<quint64> counter;
    m_name = QStringLiteral("tallyroll-%1").arg(++counter);
}

Connection::~Connection()
{
    close();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::open(const QString& location)
{
    close();
    const Location loc = Location::parse(location);
    m_engine = loc.engine;
    m_location = location;
    m_statementTimeout = limitSetting(QStringLiteral("StatementTimeout"), milliseconds(30000));
    m_lockTimeout = limitSetting(QStringLiteral("LockTimeout"), milliseconds(10000));
    try {
        if (loc.engine == Engine::SQLite)
            openSQLite(loc);
        else
            openPostgreSQL(loc);
    } catch (...) {
        close();
        throw;
    }
    ++m_generation;
}

void Connection::openSQLite(const Location& loc)
{
    if (loc.path.isEmpty())
        throw Failure(Failure::FileNotFound, QStringLiteral("No database file was given."),
                      StoreSource);
    const QFileInfo info(loc.path);
    if (!info.exists())
        throw Failure(Failure::FileNotFound,
                      QStringLiteral("Could not find file '%1'.").arg(loc.path), StoreSource);
    if (!info.isFile())
        throw Failure(Failure::NotADatabase,
                      QStringLiteral("'%1' is not a database file.").arg(loc.path), StoreSource);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(loc.path);
    // Several desks share the file: wait for another desk's write instead of failing, within the
    // lock limit.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_lockTimeout.count()));
    if (!db.open())
        throw queryFailure(*this, db.lastError(), QStringLiteral("Cannot open '%1'").arg(loc.path));
    // Only a file known to be ours is changed.
    checkSchema();
    // A rollback journal works on a shared drive, where write-ahead logging does not.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        throw queryFailure(*this, pragma.lastError(),
                           QStringLiteral("Cannot open '%1'").arg(loc.path));
}

void Connection::openPostgreSQL(const Location& loc)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    db.setHostName(loc.host);
    db.setPort(loc.port);
    db.setUserName(loc.user);
    db.setDatabaseName(loc.database);
    // A held lock or a stalled server must not freeze the window: the server stops a statement
    // that runs or waits past the limits, and keepalives (unanswered probes) and the TCP user
    // timeout (unacknowledged data) give up on a server that went silent, both well within the
    // statement limit.
    const qint64 limitSeconds = std::max<qint64>(3, m_statementTimeout.count() / 1000);
    db.setConnectOptions(
        QStringLiteral("connect_timeout=10;application_name=tallyroll;keepalives=1;"
                       "keepalives_idle=%1;keepalives_interval=%2;keepalives_count=3;"
                       "tcp_user_timeout=%3;"
                       "options='-c statement_timeout=%4 -c lock_timeout=%5'")
            .arg(limitSeconds / 3)
            .arg(std::max<qint64>(1, limitSeconds / 6))
            .arg(m_statementTimeout.count())
            .arg(m_statementTimeout.count())
            .arg(m_lockTimeout.count()));
    if (!db.open())
        throw queryFailure(*this, db.lastError(),
                           QStringLiteral("Cannot connect to %1").arg(loc.toString()));
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // The commands run again and again with ranges from one day to many years: a plan made for
    // the values of each run, not one generic plan for all, which the server would otherwise
    // settle on after a few runs (and which reads a ten-year range by index, several times
    // slower than a scan).
    q.exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
    checkSchema();
}

void Connection::checkSchema()
{
    const QStringList present = database().tables(QSql::Tables);
    if (present.isEmpty()) {
        // An unreadable file shows here: ask the engine so that its own message is shown.
        QSqlQuery q(database());
        if (m_engine == Engine::SQLite &&
            !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            throw queryFailure(*this, q.lastError(),
                               QStringLiteral("Cannot open '%1'").arg(m_location));
    }
    for (const schema::Table& table : schema::requiredTables()) {
        if (!present.contains(table.name))
            throw Failure(Failure::NotADatabase,
                          QStringLiteral("'%1' is not a Tallyroll Lite database: it has no table "
                                         "\"%2\".")
                              .arg(m_location, table.name),
                          StoreSource);
    }
    // Every column the program reads by name, now rather than at the first query that needs it.
    for (const schema::Table& table : schema::requiredTables()) {
        QSqlQuery query =
            prepare(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quoteName(table.name)));
        run(query, QStringLiteral("Cannot read the table \"%1\"").arg(table.name));
        // Names as the record sets look them up: letter case included.
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        for (const QString& column : table.columns) {
            if (!names.contains(column))
                throw Failure(Failure::NotADatabase,
                              QStringLiteral("'%1' is not a Tallyroll Lite database: the table "
                                             "\"%2\" has no column \"%3\".")
                                  .arg(m_location, table.name, column),
                              StoreSource);
        }
    }
}

void Connection::close()
{
    m_statements->clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery Connection::prepare(const QString& sql) const
{
    if (!isOpen())
        throw connectionClosed();
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw queryFailure(*this, query.lastError(), QString());
    return query;
}

void Connection::bind(QSqlQuery& query, const QVariantList& values) const
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, storedForm(m_engine, values.at(i)));
}

void Connection::run(QSqlQuery& query, const QString& what) const
{
    if (!query.exec())
        throw queryFailure(*this, query.lastError(), what);
}

void Connection::execute(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty()) {
        // Statements without values run as they are (the server prepares no DDL).
        if (!isOpen())
            throw connectionClosed();
        QSqlQuery query(database());
        if (!query.exec(sql))
            throw queryFailure(*this, query.lastError(), QString());
        return;
    }
    QSqlQuery query = prepare(sql);
    bind(query, values);
    run(query, QString());
}

QStringList Connection::columns(const QString& table) const
{
    if (!hasTable(table))
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The table \"%1\" does not exist.").arg(table), StoreSource);
    QSqlQuery query = prepare(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quoteName(table)));
    run(query, QString());
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

bool Connection::hasTable(const QString& table) const
{
    return isOpen() && database().tables(QSql::Tables).contains(table);
}

QString quoteName(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
