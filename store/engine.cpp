#include "store/engine.h"

#include "errors/failure.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace {

const QString Source = QStringLiteral("Database");
const QStringList RequiredTables{QStringLiteral("Project Details"), QStringLiteral("User Details"),
                                 QStringLiteral("Times"), QStringLiteral("Users Logged In")};

Failure engineFailure(const QSqlError& error, const QString& what)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (!what.isEmpty())
        text = what + QStringLiteral(": ") + text;
    return Failure(Failure::DatabaseError, text, Source);
}

// Column names carry their type in their prefix; values read from either engine are turned
// into one form per type, so the rest of the program never sees an engine's own.
QVariant normalise(const QString& column, const QVariant& raw)
{
    if (raw.isNull())
        return QVariant();
    if (column.startsWith(QLatin1String("dat"))) {
        if (raw.typeId() == QMetaType::QDate)
            return raw;
        if (raw.typeId() == QMetaType::QDateTime)
            return raw.toDateTime().date();
        const QString text = raw.toString();
        QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : raw;
    }
    if (column.startsWith(QLatin1String("bln")))
        return raw.toBool();
    if (column.startsWith(QLatin1String("cur")))
        return raw.toLongLong();
    if (column.startsWith(QLatin1String("lng")) || column.startsWith(QLatin1String("byt")))
        return raw.toInt();
    if (column.startsWith(QLatin1String("dbl")) || column.startsWith(QLatin1String("SumOf")))
        return raw.toDouble();
    if (column.startsWith(QLatin1String("str")) || column.startsWith(QLatin1String("mem")))
        return raw.toString();
    return raw;
}

QVariant storedForm(Engine engine, const QVariant& value)
{
    if (engine != Engine::SQLite || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

Failure rowChanged()
{
    return Failure(Failure::RowChanged,
                   QStringLiteral("The row could not be saved because another desk changed or "
                                  "deleted it after it was read. Read it again and repeat the "
                                  "change."),
                   Source);
}

} // namespace

// ---- Location ------------------------------------------------------------------------------

Location Location::parse(const QString& text)
{
    Location loc;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("The database location \"%1\" is not a valid PostgreSQL "
                                         "location (postgresql://user@host:port/database).")
                              .arg(url.toString(QUrl::RemovePassword)),
                          Source);
        if (!url.password().isEmpty())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("The database location must not hold a password. Put it "
                                         "in ~/.pgpass or let the server authenticate you."),
                          Source);
        loc.engine = Engine::PostgreSQL;
        loc.user = url.userName();
        loc.host = url.host();
        loc.port = url.port(5432);
        loc.database = url.path().mid(1);
        if (loc.database.isEmpty())
            loc.database = loc.user.isEmpty() ? QStringLiteral("tallyroll") : loc.user;
        return loc;
    }
    loc.engine = Engine::SQLite;
    loc.path = trimmed;
    return loc;
}

QString Location::toString() const
{
    if (engine == Engine::SQLite)
        return path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

// ---- Connection ----------------------------------------------------------------------------

Connection::Connection()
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
                      Source);
    const QFileInfo info(loc.path);
    if (!info.exists())
        throw Failure(Failure::FileNotFound,
                      QStringLiteral("Could not find file '%1'.").arg(loc.path), Source);
    if (!info.isFile())
        throw Failure(Failure::NotADatabase,
                      QStringLiteral("'%1' is not a database file.").arg(loc.path), Source);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(loc.path);
    // Several desks share the file: wait for another desk's write instead of failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw engineFailure(db.lastError(), QStringLiteral("Cannot open '%1'").arg(loc.path));
    // A rollback journal works on a shared drive, where write-ahead logging does not.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        throw engineFailure(pragma.lastError(),
                            QStringLiteral("Cannot open '%1'").arg(loc.path));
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
}

void Connection::checkSchema()
{
    const QStringList present = database().tables(QSql::Tables);
    if (present.isEmpty()) {
        // An unreadable file shows here: ask the engine so that its own message is shown.
        QSqlQuery q(database());
        if (m_engine == Engine::SQLite
            && !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            throw engineFailure(q.lastError(),
                                QStringLiteral("Cannot open '%1'").arg(m_location));
    }
    for (const QString& table : RequiredTables) {
        if (!present.contains(table))
            throw Failure(Failure::NotADatabase,
                          QStringLiteral("'%1' is not a Tallyroll Lite database: it has no table "
                                         "\"%2\".")
                              .arg(m_location, table),
                          Source);
    }
}

void Connection::close()
{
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
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The database connection is closed."), Source);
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
            throw Failure(Failure::DatabaseError,
                          QStringLiteral("The database connection is closed."), Source);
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
                      QStringLiteral("The table \"%1\" does not exist.").arg(table), Source);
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

// ---- Recordset -----------------------------------------------------------------------------

Recordset::Recordset(QSqlQuery& query, const Connection* connection, QString table, QString key)
    : m_connection(connection), m_table(std::move(table)), m_key(std::move(key)), m_open(true)
{
    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    for (int c = 0; c < cols; ++c)
        m_names << rec.fieldName(c);
    if (query.isSelect()) {
        while (query.next()) {
            for (int c = 0; c < cols; ++c)
                m_values.push_back(normalise(m_names.at(c), query.value(c)));
            ++m_rows;
        }
    }
    m_deleted.assign(size_t(m_rows), 0);
    m_pos = 0;
}

bool Recordset::eof() const { return !m_open || m_pos >= m_rows || m_rows == 0; }
bool Recordset::bof() const { return !m_open || m_pos < 0 || m_rows == 0; }

void Recordset::skipDeletedForward()
{
    while (m_pos >= 0 && m_pos < m_rows && m_deleted[size_t(m_pos)])
        ++m_pos;
}

void Recordset::skipDeletedBackward()
{
    while (m_pos >= 0 && m_pos < m_rows && m_deleted[size_t(m_pos)])
        --m_pos;
}

void Recordset::moveFirst()
{
    flushPending();
    m_pos = 0;
    skipDeletedForward();
}

void Recordset::moveNext()
{
    flushPending();
    if (m_pos < m_rows)
        ++m_pos;
    skipDeletedForward();
}

void Recordset::movePrevious()
{
    flushPending();
    if (m_pos >= 0)
        --m_pos;
    skipDeletedBackward();
}

void Recordset::moveLast()
{
    flushPending();
    m_pos = m_rows - 1;
    skipDeletedBackward();
    if (m_pos < 0)
        m_pos = m_rows;  // nothing left: at the end
}

int Recordset::recordCount() const
{
    int n = 0;
    for (char d : m_deleted)
        n += d ? 0 : 1;
    return n;
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= m_names.size())
        throw Failure(3265, QStringLiteral("Item cannot be found in the collection corresponding "
                                           "to the requested name or ordinal."),
                      Source);
    return m_names.at(index);
}

int Recordset::fieldIndex(const QString& name) const
{
    const int i = int(m_names.indexOf(name));
    if (i < 0)
        throw Failure(3265,
                      QStringLiteral("Item cannot be found in the collection corresponding to "
                                     "the requested name or ordinal (%1).")
                          .arg(name),
                      Source);
    return i;
}

void Recordset::checkCurrent() const
{
    if (!m_open)
        throw Failure(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                      Source);
    if (m_pos < 0 || m_pos >= m_rows || m_deleted[size_t(m_pos)])
        throw Failure(3021,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                     "deleted. Requested operation requires a current record."),
                      Source);
}

QVariant Recordset::value(int index) const
{
    checkCurrent();
    fieldName(index);
    if (m_pending != Pending::None)
        return m_edit[size_t(index)];
    return m_values[size_t(m_pos) * size_t(m_names.size()) + size_t(index)];
}

QVariant Recordset::value(const QString& name) const
{
    return value(fieldIndex(name));
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    const int index = fieldIndex(name);
    checkCurrent();
    if (m_table.isEmpty())
        throw Failure(3251, QStringLiteral("The result of this query cannot be changed."),
                      Source);
    if (m_pending == Pending::None) {
        const size_t cols = size_t(m_names.size());
        m_edit.assign(m_values.begin() + std::ptrdiff_t(size_t(m_pos) * cols),
                      m_values.begin() + std::ptrdiff_t(size_t(m_pos + 1) * cols));
        m_set.assign(cols, 0);
        m_pending = Pending::Edit;
    }
    m_edit[size_t(index)] = normalise(name, value);
    m_set[size_t(index)] = 1;
}

void Recordset::addNew()
{
    if (!m_open)
        checkCurrent();
    if (m_table.isEmpty())
        throw Failure(3251, QStringLiteral("The result of this query cannot be changed."),
                      Source);
    flushPending();
    const size_t cols = size_t(m_names.size());
    m_values.resize(m_values.size() + cols);
    m_deleted.push_back(0);
    m_pos = m_rows++;
    m_edit.assign(cols, QVariant());
    m_set.assign(cols, 0);
    m_pending = Pending::New;
}

QString Recordset::matchClause(int row, QVariantList* binds) const
{
    // Every column must still hold what was read: a row changed or deleted by another
    // connection since then matches nothing.
    QStringList parts;
    const size_t cols = size_t(m_names.size());
    for (size_t c = 0; c < cols; ++c) {
        const QVariant& v = m_values[size_t(row) * cols + c];
        const QString col = quoteName(m_names.at(qsizetype(c)));
        if (v.isNull()) {
            parts << col + QStringLiteral(" IS NULL");
        } else {
            parts << col + QStringLiteral(" = ?");
            *binds << v;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

QString Recordset::oneRow(const QString& where) const
{
    if (!m_key.isEmpty())
        return where;
    // A table without a key: of several equal rows, exactly one is meant.
    const QString locator = m_connection->engine() == Engine::SQLite ? QStringLiteral("rowid")
                                                                      : QStringLiteral("ctid");
    return QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE %3 LIMIT 1)")
        .arg(locator, quoteName(m_table), where);
}

void Recordset::update()
{
    checkCurrent();
    if (m_pending == Pending::None)
        return;
    const size_t cols = size_t(m_names.size());
    if (m_pending == Pending::New) {
        QStringList names;
        QStringList marks;
        QVariantList binds;
        for (size_t c = 0; c < cols; ++c) {
            if (!m_set[c])
                continue;
            names << quoteName(m_names.at(qsizetype(c)));
            marks << QStringLiteral("?");
            binds << m_edit[c];
        }
        QString sql = QStringLiteral("INSERT INTO %1 ").arg(quoteName(m_table));
        sql += names.isEmpty() ? QStringLiteral("DEFAULT VALUES")
                               : QStringLiteral("(%1) VALUES (%2)")
                                     .arg(names.join(QStringLiteral(", ")),
                                          marks.join(QStringLiteral(", ")));
        if (!m_key.isEmpty())
            sql += QStringLiteral(" RETURNING ") + quoteName(m_key);
        QSqlQuery query = m_connection->prepare(sql);
        m_connection->bind(query, binds);
        m_connection->run(query, QString());
        if (!m_key.isEmpty() && query.next()) {
            m_lastInsertedId = query.value(0).toLongLong();
            const int k = fieldIndex(m_key);
            m_edit[size_t(k)] = normalise(m_key, query.value(0));
        }
    } else {
        QStringList sets;
        QVariantList binds;
        for (size_t c = 0; c < cols; ++c) {
            if (!m_set[c])
                continue;
            sets << quoteName(m_names.at(qsizetype(c))) + QStringLiteral(" = ?");
            binds << m_edit[c];
        }
        if (!sets.isEmpty()) {
            QVariantList matchBinds;
            const QString where = matchClause(m_pos, &matchBinds);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                    .arg(quoteName(m_table), sets.join(QStringLiteral(", ")),
                                         oneRow(where));
            QSqlQuery query = m_connection->prepare(sql);
            m_connection->bind(query, binds + matchBinds);
            m_connection->run(query, QString());
            if (query.numRowsAffected() < 1)
                throw rowChanged();
        }
    }
    std::copy(m_edit.begin(), m_edit.end(),
              m_values.begin() + std::ptrdiff_t(size_t(m_pos) * cols));
    m_pending = Pending::None;
    m_edit.clear();
    m_set.clear();
}

void Recordset::deleteCurrent()
{
    checkCurrent();
    if (m_table.isEmpty())
        throw Failure(3251, QStringLiteral("The result of this query cannot be changed."),
                      Source);
    if (m_pending == Pending::New) {
        // A row never written: forget it.
        m_pending = Pending::None;
        m_deleted[size_t(m_pos)] = 1;
        return;
    }
    m_pending = Pending::None;
    QVariantList binds;
    const QString where = matchClause(m_pos, &binds);
    QSqlQuery query = m_connection->prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(m_table), oneRow(where)));
    m_connection->bind(query, binds);
    m_connection->run(query, QString());
    if (query.numRowsAffected() < 1)
        throw rowChanged();
    m_deleted[size_t(m_pos)] = 1;
}

void Recordset::flushPending()
{
    if (m_pending != Pending::None && m_pos >= 0 && m_pos < m_rows)
        update();
}

void Recordset::updateBatch()
{
    flushPending();
}

void Recordset::close()
{
    // Like the engine's own record sets, closing writes nothing still pending; it is dropped.
    m_pending = Pending::None;
    m_open = false;
    m_values.clear();
    m_values.shrink_to_fit();
    m_deleted.clear();
    m_rows = 0;
    m_pos = 0;
}

// ---- Command -------------------------------------------------------------------------------

void Command::define(Connection* connection, const QString& sql, const QString& table,
                     const QString& key)
{
    m_connection = connection;
    m_table = table;
    m_key = key;
    m_sql = sql;
    m_query.reset();
}

void Command::setText(const QString& sql)
{
    if (sql != m_sql)
        m_query.reset();
    m_sql = sql;
}

void Command::setParameter(int position, const QVariant& value)
{
    if (position < 0 || position > 64)
        throw Failure(3265, QStringLiteral("Item cannot be found in the collection corresponding "
                                           "to the requested name or ordinal."),
                      Source);
    while (m_params.size() <= position)
        m_params.append(QVariant());
    m_params[position] = value;
}

QSqlQuery& Command::prepared()
{
    if (!m_connection)
        throw Failure(3709,
                      QStringLiteral("The command is not bound to a database connection."),
                      Source);
    if (!m_query || m_generation != m_connection->generation() || !m_connection->isOpen()) {
        m_query.reset();
        m_query = std::make_unique<QSqlQuery>(m_connection->prepare(m_sql));
        m_generation = m_connection->generation();
    }
    return *m_query;
}

Recordset Command::open()
{
    QSqlQuery& query = prepared();
    m_connection->bind(query, m_params);
    m_connection->run(query, QString());
    Recordset rs(query, m_connection, m_table, m_key);
    query.finish();
    return rs;
}

void Command::execute()
{
    QSqlQuery& query = prepared();
    m_connection->bind(query, m_params);
    m_connection->run(query, QString());
    query.finish();
}
