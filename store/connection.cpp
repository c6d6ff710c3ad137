#include "errors/failure.h"
#include "store/engine.h"
#include "store/storeInternals.h"
#include "store/valueKinds.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

namespace {

const QStringList RequiredTables{QStringLiteral("Project Details"), QStringLiteral("User Details"),
                                 QStringLiteral("Times"), QStringLiteral("Users Logged In")};

Failure engineFailure(const QSqlError& error, const QString& what)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (!what.isEmpty())
        text = what + QStringLiteral(": ") + text;
    return Failure(Failure::DatabaseError, text, StoreSource);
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
    try {
        if (loc.engine == Engine::SQLite)
            openSQLite(loc);
        else
            openPostgreSQL(loc);
        checkSchema();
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
    // Several desks share the file: wait for another desk's write instead of failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw engineFailure(db.lastError(), QStringLiteral("Cannot open '%1'").arg(loc.path));
    // A rollback journal works on a shared drive, where write-ahead logging does not.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        throw engineFailure(pragma.lastError(), QStringLiteral("Cannot open '%1'").arg(loc.path));
}

void Connection::openPostgreSQL(const Location& loc)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    db.setHostName(loc.host);
    db.setPort(loc.port);
    db.setUserName(loc.user);
    db.setDatabaseName(loc.database);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=tallyroll"));
    if (!db.open())
        throw engineFailure(db.lastError(),
                            QStringLiteral("Cannot connect to %1").arg(loc.toString()));
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // The commands run again and again with ranges from one day to many years: a plan made for
    // the values of each run, not one generic plan for all, which the server would otherwise
    // settle on after a few runs (and which reads a ten-year range by index, several times
    // slower than a scan).
    q.exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
}

void Connection::checkSchema()
{
    const QStringList present = database().tables(QSql::Tables);
    if (present.isEmpty()) {
        // An unreadable file shows here: ask the engine so that its own message is shown.
        QSqlQuery q(database());
        if (m_engine == Engine::SQLite &&
            !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            throw engineFailure(q.lastError(), QStringLiteral("Cannot open '%1'").arg(m_location));
    }
    for (const QString& table : RequiredTables) {
        if (!present.contains(table))
            throw Failure(Failure::NotADatabase,
                          QStringLiteral("'%1' is not a Tallyroll Lite database: it has no table "
                                         "\"%2\".")
                              .arg(m_location, table),
                          StoreSource);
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
        throw engineFailure(query.lastError(), QString());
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
        throw engineFailure(query.lastError(), what);
}

void Connection::execute(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty()) {
        // Statements without values run as they are (the server prepares no DDL).
        if (!isOpen())
            throw connectionClosed();
        QSqlQuery query(database());
        if (!query.exec(sql))
            throw engineFailure(query.lastError(), QString());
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
