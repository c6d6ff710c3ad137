/*
 * Opens one location string as either an SQLite file or a PostgreSQL server, checks that the
 * required tables exist, and reads query results into record sets. Each record set keeps every
 * column in a compact typed store, chosen by the prefix of the column's name. Connection parses
 * the text through Location, opens the engine and then serves three things: prepared Qt queries,
 * cached SQLite statements and the raw libpq handle. Command picks one of three Recordset
 * constructors: direct SQLite stepping, libpq single-row mode or a Qt query. Recordset moves over
 * rows and collects edits in a pending buffer. It writes them back with INSERT, UPDATE or DELETE
 * statements that match every value read, so a row changed elsewhere raises a row-changed failure;
 * the connection's generation number tells Command when its cached Qt query belongs to an earlier
 * connection.
 */
#include "store/engine.h"

#include "errors/failure.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <bit>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Origin tag given to every Failure raised in this file.
const QString Source = QStringLiteral("Database");
// checkSchema refuses a database that lacks any of these table names. Names are compared exactly,
// including spaces and case.
const QStringList RequiredTables{QStringLiteral("Project Details"), QStringLiteral("User Details"),
                                 QStringLiteral("Times"), QStringLiteral("Users Logged In")};

// Prefers the engine's own message over Qt's combined text, and falls back to the combined text
// when the engine gave none. A non-empty what is put in front with ": ", giving for example
// "Cannot open 'x.db': <engine message>".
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
using Kind = ValueKind;

// Prefixes are tested in order, case-sensitively, and the first match wins. For example
// "curAmount" gives Int64, "SumOfHours" gives Double, "lngID" gives Int32, and a name with no
// known prefix gives Any, which is kept as it comes.
Kind kindOf(const QString& column)
{
    if (column.startsWith(QLatin1String("dat")))
        return Kind::Date;
    if (column.startsWith(QLatin1String("bln")))
        return Kind::Bool;
    if (column.startsWith(QLatin1String("cur")))
        return Kind::Int64;
    if (column.startsWith(QLatin1String("lng")) || column.startsWith(QLatin1String("byt")))
        return Kind::Int32;
    if (column.startsWith(QLatin1String("dbl")) || column.startsWith(QLatin1String("SumOf")))
        return Kind::Double;
    if (column.startsWith(QLatin1String("str")) || column.startsWith(QLatin1String("mem")))
        return Kind::Text;
    return Kind::Any;
}

// A null stays an invalid QVariant whatever the kind. A Date accepts a QDate, a QDateTime (whose
// time is dropped) or text whose first ten characters are an ISO date, so "YYYY-MM-DD hh:mm:ss"
// keeps only its date part. Text that is not a date is returned unchanged, and appendCell then
// moves the column to Any. The other kinds use QVariant's conversions, so unconvertible text
// becomes 0, false or an empty string instead of failing.
QVariant normalise(Kind kind, const QVariant& raw)
{
    if (raw.isNull())
        return QVariant();
    switch (kind) {
    case Kind::Date: {
        if (raw.typeId() == QMetaType::QDate)
            return raw;
        if (raw.typeId() == QMetaType::QDateTime)
            return raw.toDateTime().date();
        const QString text = raw.toString();
        QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : raw;
    }
    case Kind::Bool:
        return raw.toBool();
    case Kind::Int64:
        return raw.toLongLong();
    case Kind::Int32:
        return raw.toInt();
    case Kind::Double:
        return raw.toDouble();
    case Kind::Text:
        return raw.toString();
    case Kind::Any:
        break;
    }
    return raw;
}

// Same as the overload above, with the kind taken from the column's name prefix.
QVariant normalise(const QString& column, const QVariant& raw)
{
    return normalise(kindOf(column), raw);
}

// "YYYY-MM-DD" at the start of an SQLite text, as the date it names (invalid otherwise).
QDate isoDate(const char* text, int length)
{
    // Text from SQLite need not end in a terminator, so the length is checked before any index is
    // read. Characters after the tenth, such as a time part, are ignored.
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    // Each of the three digit groups must hold only digits and is built up in decimal: the group
    // "0305" would give 305. A month or day that is out of range makes QDate's constructor return
    // an invalid date.
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return QDate();
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

// A value of an SQLite result column as Qt's SQLite driver gives it.
QVariant sqliteValue(sqlite3_stmt* statement, int column)
{
    // Maps SQLite's storage class to a variant: integer to qlonglong, float to double, blob to
    // QByteArray and NULL to an invalid variant. The default branch covers SQLITE_TEXT, which is
    // decoded as UTF-8 over its byte count.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    }
}

// PostgreSQL's type identifiers of the columns read without a detour.
enum PgType : Oid {
    // PostgreSQL's built-in type identifiers as PQftype reports them. Only these types are decoded
    // specially; any other type is read as UTF-8 text.
    PgBool = 16,
    PgBytea = 17,
    PgInt8 = 20,
    PgInt2 = 21,
    PgInt4 = 23,
    PgText = 25,
    PgOid = 26,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgBpchar = 1042,
    PgVarchar = 1043,
    PgDate = 1082,
    PgTime = 1083,
    PgTimestamp = 1114,
    PgTimestampTz = 1184,
    PgNumeric = 1700,
};

// A PostgreSQL text value as Qt's PostgreSQL driver gives it.
QVariant postgresValue(Oid type, const char* text, int length)
{
    // The bytes wrap the result's memory without copying it, so they are only valid while the
    // PGresult lives. Every branch returns a value built from copies. A boolean arrives as 't' or
    // 'f', and numeric is parsed as a double.
    const QByteArray bytes = QByteArray::fromRawData(text, length);
    switch (type) {
    case PgBool:
        return text[0] == 't';
    case PgInt8:
        return bytes.toLongLong();
    case PgInt2:
    case PgInt4:
    case PgOid:
        return bytes.toInt();
    case PgFloat4:
    case PgFloat8:
    case PgNumeric:
        return bytes.toDouble();
    case PgDate:
        return QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    case PgTime:
        return QTime::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    case PgTimestamp:
    case PgTimestampTz:
        return QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODate);
    // The server's escaped bytea text is turned back into raw bytes. The buffer libpq allocates is
    // copied into the QByteArray and then released with PQfreemem.
    case PgBytea: {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        const QByteArray value(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return value;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

// The statement with its ? placeholders numbered $1, $2, ... as the server wants them; a ?
// inside quotes is left alone.
QByteArray numberedPlaceholders(const QString& sql)
{
    // Tracks whether the scan is inside single or double quotes. Only a ? outside quotes is
    // replaced, counting from 1: "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c =
    // $2". A doubled quote closes and reopens at once, so the quote state stays correct.
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

// Takes the text of the connection's most recent SQLite error.
Failure sqliteFailure(sqlite3* handle, const QString& what = QString())
{
    QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    if (!what.isEmpty())
        text = what + QStringLiteral(": ") + text;
    return Failure(Failure::DatabaseError, text, Source);
}

// Only SQLite values are rewritten. Dates become "YYYY-MM-DD" text, and a QDateTime loses its
// time; booleans become 1 or 0. These are the forms that isoDate and the integer readers recognise
// when the values are read back. PostgreSQL receives every value unchanged.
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

// Raised when an UPDATE or DELETE touches no row, because matchClause found no row that still
// holds every value that was read.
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
    if (trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        // StrictMode rejects malformed URLs, and a host is required. The error text is built with
        // the password removed.
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("The database location \"%1\" is not a valid PostgreSQL "
                                         "location (postgresql://user@host:port/database).")
                              .arg(url.toString(QUrl::RemovePassword)),
                          Source);
        // A password written in the location is refused rather than ignored.
        if (!url.password().isEmpty())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("The database location must not hold a password. Put it "
                                         "in ~/.pgpass or let the server authenticate you."),
                          Source);
        loc.engine = Engine::PostgreSQL;
        loc.user = url.userName();
        loc.host = url.host();
        // When the URL names no port, 5432 is used.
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
    // An SQLite location is just its path. A PostgreSQL location is rebuilt as a URL without a
    // password, since parse never accepts one.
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
    // The counter is static and atomic, so every Connection gets its own name in Qt's connection
    // registry, even when connections are created on several threads.
    static QAtomicInteger<quint64> counter;
    m_name = QStringLiteral("tallyroll-%1").arg(++counter);
}

Connection::~Connection()
{
    // Closing finalizes the cached statements and removes the named Qt connection from the
    // registry.
    close();
}

QSqlDatabase Connection::database() const
{
    // Passing false looks up the connection without trying to open it. The result is an invalid
    // QSqlDatabase once close has removed the name.
    return QSqlDatabase::database(m_name, false);
}

bool Connection::isOpen() const
{
    // The registry is checked first, because close removes the name and a lookup would then only
    // yield an invalid handle.
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Connection::open(const QString& location)
{
    // Closing first means a reopen replaces the old connection and drops its cached statements. If
    // parse then throws, the object is left closed.
    close();
    const Location loc = Location::parse(location);
    m_engine = loc.engine;
    // The text as given is kept for error messages.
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
    // The generation only changes after a successful open. Command compares it in order to prepare
    // its query again on the new connection.
    ++m_generation;
}

void Connection::openSQLite(const Location& loc)
{
    // The file must already exist and be a regular file; a directory gives NotADatabase.
    if (loc.path.isEmpty())
        throw Failure(Failure::FileNotFound, QStringLiteral("No database file was given."), Source);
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
    // The busy timeout is given in milliseconds, so a writer on another desk is waited for up to
    // ten seconds.
    if (!db.open())
        throw engineFailure(db.lastError(), QStringLiteral("Cannot open '%1'").arg(loc.path));
    // A rollback journal works on a shared drive, where write-ahead logging does not.
    QSqlQuery pragma(db);
    // A file that is not a database often fails first here, and the engine's message is passed on.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        throw engineFailure(pragma.lastError(), QStringLiteral("Cannot open '%1'").arg(loc.path));
}

void Connection::openPostgreSQL(const Location& loc)
{
    // No password is set: libpq finds credentials itself, or the server authenticates the user
    // another way. connect_timeout is given in seconds.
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
    // The result is not checked. Raising client_min_messages to warning keeps the server's notices
    // out of the driver.
    q.exec(QStringLiteral("SET client_min_messages TO warning"));
    // The commands run again and again with ranges from one day to many years: a plan made for
    // the values of each run, not one generic plan for all, which the server would otherwise
    // settle on after a few runs (and which reads a ten-year range by index, several times
    // slower than a scan).
    q.exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
}

void Connection::checkSchema()
{
    // QSql::Tables lists only base tables, so a view with a required name does not count.
    const QStringList present = database().tables(QSql::Tables);
    if (present.isEmpty()) {
        // An unreadable file shows here: ask the engine so that its own message is shown.
        QSqlQuery q(database());
        // Only SQLite gets the extra query: a file that is not a database lists no tables, and
        // counting sqlite_master makes the engine report why. On PostgreSQL an empty list falls
        // through to the first missing table.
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
                          Source);
    }
}

// Cached statements are finalized before the Qt connection closes. Calling close again is
// harmless, since it returns once the name is gone.
void Connection::close()
{
    finalizeStatements();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The QSqlDatabase copy lives only inside this block, so no handle is still held when
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

// Forward-only lets the driver skip keeping rows for scrolling backwards. Both a closed connection
// and a failed prepare raise a DatabaseError.
QSqlQuery Connection::prepare(const QString& sql) const
{
    if (!isOpen())
        throw Failure(Failure::DatabaseError, QStringLiteral("The database connection is closed."),
                      Source);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw engineFailure(query.lastError(), QString());
    return query;
}

// Binds by position, so value i fills the i-th placeholder, after storedForm has put it into the
// form the engine stores.
void Connection::bind(QSqlQuery& query, const QVariantList& values) const
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, storedForm(m_engine, values.at(i)));
}

// what is put in front of the engine's message when it is not empty.
void Connection::run(QSqlQuery& query, const QString& what) const
{
    if (!query.exec())
        throw engineFailure(query.lastError(), what);
}

// With no values, the statement runs as plain text without preparing it. Otherwise it is prepared,
// bound and run.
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

// A query that can return no rows only reveals the table's column names, in their stored order.
// The table name is quoted so that names with spaces work.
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

// Returns false for a closed connection instead of throwing.
bool Connection::hasTable(const QString& table) const
{
    return isOpen() && database().tables(QSql::Tables).contains(table);
}

void Connection::finalizeStatements()
{
    // Before the engine's connection closes: it refuses to close with statements still open.
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    // Clearing the cache after finalizing keeps any finalized pointer from being handed out again.
    m_statements.clear();
}

sqlite3_stmt* Connection::sqliteStatement(const QString& sql) const
{
    // Non-SQLite connections get null, and Command then takes another path.
    if (m_engine != Engine::SQLite)
        return nullptr;
    // The cache is keyed by the exact SQL text, so texts that differ only in spacing are prepared
    // separately.
    if (sqlite3_stmt* known = m_statements.value(sql))
        return known;
    if (!isOpen())
        throw Failure(Failure::DatabaseError, QStringLiteral("The database connection is closed."),
                      Source);
    const QVariant handle = database().driver()->handle();
    // The type name is checked before the variant's storage is read as a sqlite3 pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The SQLite driver gives no connection handle."), Source);
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused.
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        // The error text is read before finalizing; finalizing a null statement does nothing.
        const Failure failure = sqliteFailure(db);
        sqlite3_finalize(statement);
        throw failure;
    }
    // Statements built at run time are few; should they pile up, start afresh.
    if (m_statements.size() >= 256)
        const_cast<Connection*>(this)->finalizeStatements();
    m_statements.insert(sql, statement);
    return statement;
}

void Connection::bindSQLite(sqlite3_stmt* statement, const QVariantList& values) const
{
    // Reset and clearing the bindings let a cached statement from an earlier run start fresh. The
    // value count must equal the statement's placeholder count exactly.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (sqlite3_bind_parameter_count(statement) != values.size())
        throw Failure(Failure::DatabaseError, QStringLiteral("Parameter count mismatch"), Source);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = storedForm(m_engine, values.at(i));
        int rc = SQLITE_OK;
        // An invalid variant, a null QString or a null QByteArray is bound as SQL NULL.
        const bool null = v.isNull() ||
                          (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
                          (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull());
        if (null) {
            rc = sqlite3_bind_null(statement, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                // Every signed integer form, and bool (already 1 or 0 through storedForm), is
                // bound as a 64-bit integer. SQLite parameters are numbered from 1, hence i + 1.
                rc = sqlite3_bind_int64(statement, i + 1, v.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(statement, i + 1, sqlite3_int64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bytes is
                // destroyed at the end of this case.
                rc = sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Every other type, including dates already turned into ISO text, is bound as
                // UTF-8 text.
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            }
        }
        // A failed bind raises the connection's error message.
        if (rc != SQLITE_OK)
            throw sqliteFailure(sqlite3_db_handle(statement));
    }
}

// Returns null on SQLite. On PostgreSQL it accepts either type name under which the driver may
// register its connection pointer.
pg_conn* Connection::postgresHandle() const
{
    if (m_engine != Engine::PostgreSQL)
        return nullptr;
    if (!isOpen())
        throw Failure(Failure::DatabaseError, QStringLiteral("The database connection is closed."),
                      Source);
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The PostgreSQL driver gives no connection handle."), Source);
    return *static_cast<PGconn* const*>(handle.constData());
}

// Embedded double quotes are doubled: Times becomes "Times" and a"b becomes "a""b".
QString quoteName(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// ---- Recordset -----------------------------------------------------------------------------

Recordset::Recordset(QSqlQuery& query, const Connection* connection, QString table, QString key)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_key(std::move(key))
    , m_open(true)
{
    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    QStringList names;
    for (int c = 0; c < cols; ++c)
        names << rec.fieldName(c);
    setNames(names);
    // Rows are read only from a SELECT; any other statement gives a record set with names but no
    // rows.
    if (query.isSelect()) {
        while (query.next()) {
            for (int c = 0; c < cols; ++c)
                appendCell(c, normalise(m_columns[size_t(c)].kind, query.value(c)));
            ++m_rows;
        }
    }
    // One deletion flag per row, all clear. A position of 0 is the first row, or the end when
    // there are no rows.
    m_deleted.assign(size_t(m_rows), 0);
    m_pos = 0;
}

Recordset::Recordset(sqlite3_stmt* statement, const Connection* connection, QString table,
                     QString key)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_key(std::move(key))
    , m_open(true)
{
    // The first step comes before the names: it prepares the statement again when a table
    // changed since it was prepared, and a SELECT * then has the table's new columns.
    int rc = sqlite3_step(statement);
    const int cols = sqlite3_column_count(statement);
    QStringList names;
    for (int c = 0; c < cols; ++c) {
        // Named as Qt's SQLite driver names them: without quotes or a table in front.
        QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
        // Quotes are stripped and everything up to the last dot is cut, so "T"."strName" becomes
        // strName, matching what fieldIndex is asked for.
        name.remove(QLatin1Char('"'));
        names << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    }
    setNames(names);
    // The usual forms are stored straight from the engine; anything else goes the way of a
    // value read through Qt's driver.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
        for (int c = 0; c < cols; ++c) {
            Column& column = m_columns[size_t(c)];
            const int type = sqlite3_column_type(statement, c);
            if (type == SQLITE_NULL) {
                appendCell(c, QVariant());
                continue;
            }
            bool stored = true;
            switch (column.kind) {
            case Kind::Int32:
            case Kind::Int64:
            case Kind::Bool:
                if (type == SQLITE_INTEGER) {
                    const qint64 v = sqlite3_column_int64(statement, c);
                    // Integer kinds are stored straight into numbers: Int64 as read, Int32 cut to
                    // 32 bits, Bool as 0 or 1.
                    column.numbers.push_back(column.kind == Kind::Int64   ? v
                                             : column.kind == Kind::Int32 ? qint64(qint32(v))
                                                                          : qint64(v != 0));
                } else {
                    stored = false;
                }
                break;
            case Kind::Double:
                // A double is kept as its bit pattern in the 64-bit store. An integer storage
                // class is read as a double.
                if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                    column.numbers.push_back(
                        std::bit_cast<qint64>(sqlite3_column_double(statement, c)));
                else
                    stored = false;
                break;
            case Kind::Date: {
                // Only text that isoDate accepts is stored directly, as a Julian day number.
                // Anything else takes the fallback path below.
                const QDate d =
                    type == SQLITE_TEXT
                        ? isoDate(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                  sqlite3_column_bytes(statement, c))
                        : QDate();
                if (d.isValid())
                    column.numbers.push_back(d.toJulianDay());
                else
                    stored = false;
                break;
            }
            case Kind::Text:
                if (type == SQLITE_TEXT)
                    column.texts.push_back(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                        sqlite3_column_bytes(statement, c)));
                else
                    stored = false;
                break;
            // A column already widened to Any, or one whose name has no known prefix, always takes
            // the fallback.
            case Kind::Any:
                stored = false;
                break;
            }
            // A value stored directly only needs its null flag, which keeps nulls and the kind's
            // store the same length. Otherwise the value is converted like a value read through
            // Qt's driver, and appendCell may widen the column to Any.
            if (stored)
                column.nulls.push_back(false);
            else
                appendCell(c, normalise(column.kind, sqliteValue(statement, c)));
        }
        ++m_rows;
    }
    // An error while stepping, including one on the first step, raises the engine's message. The
    // reset releases the statement for the next run.
    if (rc != SQLITE_DONE) {
        const Failure failure = sqliteFailure(sqlite3_db_handle(statement));
        sqlite3_reset(statement);
        throw failure;
    }
    // Reset and cleared bindings leave the cached statement ready for reuse.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    m_deleted.assign(size_t(m_rows), 0);
    m_pos = 0;
}

Recordset::Recordset(const Connection* connection, const QString& sql, const QVariantList& values,
                     QString table, QString key)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_key(std::move(key))
    , m_open(true)
{
    // Throws if the connection is closed, and returns null on an engine other than PostgreSQL.
    PGconn* handle = connection->postgresHandle();
    // The values go as text (bytes as binary), their types taken from where they stand.
    const int count = int(values.size());
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const char*> pointers(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0);
    std::vector<int> formats(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const QVariant& v = values.at(i);
        // A null value keeps a null pointer, which libpq sends as SQL NULL.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
            continue;
        QByteArray& text = texts[size_t(i)];
        switch (v.typeId()) {
        case QMetaType::QDate:
            text = v.toDate().toString(Qt::ISODate).toLatin1();
            break;
        case QMetaType::QDateTime:
            text = v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
            break;
        case QMetaType::Bool:
            text = v.toBool() ? "true" : "false";
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // Seventeen significant digits are enough to carry any double to the server without a
            // change in value.
            text = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            text = v.toByteArray();
            // Format 1 sends the bytes as binary, so they need no escaping.
            formats[size_t(i)] = 1;
            break;
        default:
            text = v.toString().toUtf8();
            break;
        }
        // The pointers refer to the byte arrays held in texts, which live until this constructor
        // ends and so through the send.
        pointers[size_t(i)] = text.constData();
        lengths[size_t(i)] = int(text.size());
    }
    // A query of Qt's driver that was read to its end may still hold its last result; like the
    // driver itself when it sends a query, let it go.
    while (PGresult* pending = PQgetResult(handle))
        PQclear(pending);
    const QByteArray statement = numberedPlaceholders(sql);
    // No parameter types are given, so the server infers each one from its place in the statement.
    // The final 0 asks for results in text form.
    if (!PQsendQueryParams(handle, statement.constData(), count, nullptr, pointers.data(),
                           lengths.data(), formats.data(), 0))
        throw Failure(Failure::DatabaseError, QString::fromUtf8(PQerrorMessage(handle)).trimmed(),
                      Source);
    // Row by row: the rows are kept only here, in their compact form.
    PQsetSingleRowMode(handle);

    QString error;
    std::vector<Oid> types;
    // In single-row mode each row arrives as PGRES_SINGLE_TUPLE, followed by a PGRES_TUPLES_OK
    // with no rows. The loop reads until PQgetResult returns null, even after an error, so that
    // the connection is free for its next command.
    while (PGresult* result = PQgetResult(handle)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            const int cols = PQnfields(result);
            // Names and server types are taken once, from the first result that carries columns.
            if (types.empty() && m_names.isEmpty()) {
                QStringList names;
                for (int c = 0; c < cols; ++c) {
                    names << QString::fromUtf8(PQfname(result, c));
                    types.push_back(PQftype(result, c));
                }
                setNames(names);
            }
            // After an error, rows that still arrive are discarded. Only the first error is kept.
            const int rows = error.isEmpty() ? PQntuples(result) : 0;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    Column& column = m_columns[size_t(c)];
                    if (PQgetisnull(result, r, c)) {
                        appendCell(c, QVariant());
                        continue;
                    }
                    const char* text = PQgetvalue(result, r, c);
                    const int length = PQgetlength(result, r, c);
                    const Oid type = types[size_t(c)];
                    bool stored = false;
                    switch (column.kind) {
                    case Kind::Int32:
                    case Kind::Int64:
                        // An int8 value goes straight only into an Int64 column. An Int32 column
                        // receiving int8 takes the fallback, where normalise turns it into an int.
                        if (type == PgInt4 || type == PgInt2 ||
                            (type == PgInt8 && column.kind == Kind::Int64)) {
                            qint64 v = 0;
                            // The value is stored only when the whole of from_chars succeeds;
                            // otherwise it takes the fallback.
                            stored = std::from_chars(text, text + length, v).ec == std::errc();
                            if (stored)
                                column.numbers.push_back(v);
                        }
                        break;
                    case Kind::Double:
                        if (type == PgFloat8 || type == PgFloat4) {
                            double v = 0;
                            stored = std::from_chars(text, text + length, v).ec == std::errc();
                            if (stored)
                                column.numbers.push_back(std::bit_cast<qint64>(v));
                        }
                        break;
                    case Kind::Bool:
                        if (type == PgBool) {
                            column.numbers.push_back(text[0] == 't' ? 1 : 0);
                            stored = true;
                        }
                        break;
                    case Kind::Date:
                        if (type == PgDate) {
                            const QDate d = isoDate(text, length);
                            // Only a bare date of exactly ten bytes is stored directly. A longer
                            // date text takes the fallback through postgresValue.
                            stored = d.isValid() && length == 10;
                            if (stored)
                                column.numbers.push_back(d.toJulianDay());
                        }
                        break;
                    case Kind::Text:
                        if (type == PgText || type == PgVarchar || type == PgBpchar) {
                            column.texts.push_back(QString::fromUtf8(text, length));
                            stored = true;
                        }
                        break;
                    case Kind::Any:
                        break;
                    }
                    if (stored)
                        column.nulls.push_back(false);
                    else
                        appendCell(c, normalise(column.kind, postgresValue(type, text, length)));
                }
                ++m_rows;
            }
        } else if (status != PGRES_COMMAND_OK && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            if (error.isEmpty())
                error = QString::fromUtf8(PQerrorMessage(handle)).trimmed();
        }
        PQclear(result);
    }
    if (!error.isEmpty())
        throw Failure(Failure::DatabaseError, error, Source);
    m_deleted.assign(size_t(m_rows), 0);
    m_pos = 0;
}

// Resets every column to empty stores, with each column's kind taken from its name.
void Recordset::setNames(const QStringList& names)
{
    m_names = names;
    m_columns.assign(size_t(names.size()), Column());
    for (int c = 0; c < names.size(); ++c)
        m_columns[size_t(c)].kind = kindOf(names.at(c));
}

// The null flag is checked first. Numbers are unpacked by kind, so a double comes back from its
// stored bit pattern unchanged, and a date from its Julian day. A column widened to Any reads from
// others.
QVariant Recordset::cell(int row, int column) const
{
    const Column& col = m_columns[size_t(column)];
    if (col.nulls[size_t(row)])
        return QVariant();
    switch (col.kind) {
    case Kind::Int32:
        return int(col.numbers[size_t(row)]);
    case Kind::Int64:
        return col.numbers[size_t(row)];
    case Kind::Double:
        return std::bit_cast<double>(col.numbers[size_t(row)]);
    case Kind::Bool:
        return col.numbers[size_t(row)] != 0;
    case Kind::Date:
        return QDate::fromJulianDay(col.numbers[size_t(row)]);
    case Kind::Text:
        return col.texts[size_t(row)];
    case Kind::Any:
        break;
    }
    return col.others[size_t(row)];
}

namespace {

// Whether a normalised value has the form a column keeps (a null fits every column).
bool fits(Kind kind, const QVariant& value)
{
    // The type must match exactly: a qlonglong value does not fit an Int32 column, and neither
    // does an int value an Int64 column.
    switch (kind) {
    case Kind::Int32:
        return value.typeId() == QMetaType::Int;
    case Kind::Int64:
        return value.typeId() == QMetaType::LongLong;
    case Kind::Double:
        return value.typeId() == QMetaType::Double;
    case Kind::Bool:
        return value.typeId() == QMetaType::Bool;
    case Kind::Date:
        return value.typeId() == QMetaType::QDate;
    case Kind::Text:
        return value.typeId() == QMetaType::QString;
    case Kind::Any:
        return true;
    }
    return false;
}

// Packs a fitting value into the 64-bit store, in the same layout that cell unpacks.
qint64 numberOf(Kind kind, const QVariant& value)
{
    switch (kind) {
    case Kind::Double:
        return std::bit_cast<qint64>(value.toDouble());
    case Kind::Date:
        return value.toDate().toJulianDay();
    case Kind::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value.toLongLong();
    }
}

} // namespace

// Widening is one-way. Every existing cell is read back as a variant, the compact stores are
// released, and all later cells of the column go to others. A Date column that meets text that is
// not a date keeps its earlier rows as QDate values.
void Recordset::makeAny(int column)
{
    Column& col = m_columns[size_t(column)];
    if (col.kind == Kind::Any)
        return;
    std::vector<QVariant> all;
    all.reserve(col.nulls.size());
    for (size_t r = 0; r < col.nulls.size(); ++r)
        all.push_back(cell(int(r), column));
    col.kind = Kind::Any;
    col.numbers = {};
    col.texts = {};
    col.others = std::move(all);
}

void Recordset::appendCell(int column, const QVariant& value)
{
    // An invalid variant means null. The null flag and a placeholder in the kind's store are both
    // pushed, so row r sits at index r in each.
    const bool null = !value.isValid();
    if (!null && !fits(m_columns[size_t(column)].kind, value))
        makeAny(column);
    Column& col = m_columns[size_t(column)];
    col.nulls.push_back(null);
    switch (col.kind) {
    case Kind::Text:
        col.texts.push_back(null ? QString() : value.toString());
        break;
    case Kind::Any:
        col.others.push_back(value);
        break;
    default:
        col.numbers.push_back(null ? 0 : numberOf(col.kind, value));
        break;
    }
}

void Recordset::setCell(int row, int column, const QVariant& value)
{
    // Same rules as appendCell, for a row that already exists.
    const bool null = !value.isValid();
    if (!null && !fits(m_columns[size_t(column)].kind, value))
        makeAny(column);
    Column& col = m_columns[size_t(column)];
    col.nulls[size_t(row)] = null;
    switch (col.kind) {
    case Kind::Text:
        col.texts[size_t(row)] = null ? QString() : value.toString();
        break;
    case Kind::Any:
        col.others[size_t(row)] = value;
        break;
    default:
        col.numbers[size_t(row)] = null ? 0 : numberOf(col.kind, value);
        break;
    }
}

bool Recordset::eof() const
{
    // Positions run from -1 (before the first row) to m_rows (past the last). A closed or empty
    // record set is at both ends.
    return !m_open || m_pos >= m_rows || m_rows == 0;
}
bool Recordset::bof() const
{
    return !m_open || m_pos < 0 || m_rows == 0;
}

void Recordset::skipDeletedForward()
{
    // Stops at m_rows, so moving past deleted rows can end at the end.
    while (m_pos >= 0 && m_pos < m_rows && m_deleted[size_t(m_pos)])
        ++m_pos;
}

void Recordset::skipDeletedBackward()
{
    // Stops at -1, before the first row.
    while (m_pos >= 0 && m_pos < m_rows && m_deleted[size_t(m_pos)])
        --m_pos;
}

void Recordset::moveFirst()
{
    // Each move first writes a pending edit. A failed write throws before the position changes.
    flushPending();
    m_pos = 0;
    skipDeletedForward();
}

void Recordset::moveNext()
{
    flushPending();
    // The position never goes past m_rows.
    if (m_pos < m_rows)
        ++m_pos;
    skipDeletedForward();
}

void Recordset::movePrevious()
{
    flushPending();
    // The position never goes below -1.
    if (m_pos >= 0)
        --m_pos;
    skipDeletedBackward();
}

void Recordset::moveLast()
{
    flushPending();
    // With three rows that are all deleted, the position goes from 2 back to -1 and is then set to
    // 3.
    m_pos = m_rows - 1;
    skipDeletedBackward();
    if (m_pos < 0)
        m_pos = m_rows; // nothing left: at the end
}

int Recordset::recordCount() const
{
    // Counts rows not flagged deleted, including a row from addNew that has not been written yet.
    int n = 0;
    for (char d : m_deleted)
        n += d ? 0 : 1;
    return n;
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= m_names.size())
        throw Failure(3265,
                      QStringLiteral("Item cannot be found in the collection corresponding "
                                     "to the requested name or ordinal."),
                      Source);
    return m_names.at(index);
}

int Recordset::fieldIndex(const QString& name) const
{
    // Matching is exact and case-sensitive, and the first column with the name wins.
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
    // A closed record set is reported before a missing current row.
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
    if (index < 0 || index >= m_names.size())
        fieldName(index); // raises the failure for a field that is not there
    // While an edit is pending, reads return the edit buffer, so unsaved changes are visible.
    if (m_pending != Pending::None)
        return m_edit[size_t(index)];
    return cell(m_pos, index);
}

QVariant Recordset::value(const QString& name) const
{
    return value(fieldIndex(name));
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    const int index = fieldIndex(name);
    checkCurrent();
    // A record set with no table name cannot be changed.
    if (m_table.isEmpty())
        throw Failure(3251, QStringLiteral("The result of this query cannot be changed."), Source);
    // The first change to a row copies the whole row into the edit buffer. m_set marks the changed
    // columns, so UPDATE writes only those.
    if (m_pending == Pending::None) {
        const size_t cols = size_t(m_names.size());
        m_edit.clear();
        m_edit.reserve(cols);
        for (size_t c = 0; c < cols; ++c)
            m_edit.push_back(cell(m_pos, int(c)));
        m_set.assign(cols, 0);
        m_pending = Pending::Edit;
    }
    // The value is normalised to the column's kind: passing "12" for an lng column stores the int
    // 12.
    m_edit[size_t(index)] = normalise(m_columns[size_t(index)].kind, value);
    m_set[size_t(index)] = 1;
}

void Recordset::addNew()
{
    // On a closed record set, checkCurrent raises the closed failure.
    if (!m_open)
        checkCurrent();
    if (m_table.isEmpty())
        throw Failure(3251, QStringLiteral("The result of this query cannot be changed."), Source);
    // A pending edit on the previous row is written first.
    flushPending();
    const size_t cols = size_t(m_names.size());
    // A row of nulls is appended and becomes current. Only columns later given a value are
    // inserted; the others get the table's defaults.
    for (size_t c = 0; c < cols; ++c)
        appendCell(int(c), QVariant());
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
        const QVariant v = cell(row, int(c));
        const QString col = quoteName(m_names.at(qsizetype(c)));
        // = never matches NULL, so NULL cells are compared with IS NULL. Values are bound in
        // column order, matching the order of the ? marks: a row of lngID 7 and a null strName
        // gives "lngID" = ? AND "strName" IS NULL with binds [7].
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
    // With a key column, the match on every column is used as it is.
    if (!m_key.isEmpty())
        return where;
    // A table without a key: of several equal rows, exactly one is meant.
    const QString locator =
        m_connection->engine() == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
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
        // With no column set, the row is inserted with DEFAULT VALUES.
        sql += names.isEmpty()
                   ? QStringLiteral("DEFAULT VALUES")
                   : QStringLiteral("(%1) VALUES (%2)")
                         .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // RETURNING gives back the key the database generated for the new row.
        if (!m_key.isEmpty())
            sql += QStringLiteral(" RETURNING ") + quoteName(m_key);
        QSqlQuery query = m_connection->prepare(sql);
        m_connection->bind(query, binds);
        m_connection->run(query, QString());
        // The new key goes to m_lastInsertedId and into the edit buffer, so the stored row holds
        // it too.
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
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(quoteName(m_table), sets.join(QStringLiteral(", ")), oneRow(where));
            QSqlQuery query = m_connection->prepare(sql);
            // The SET values are bound before the match values, in the order their ? marks appear
            // in the statement.
            m_connection->bind(query, binds + matchBinds);
            m_connection->run(query, QString());
            // When nothing matched, the throw leaves the edit pending and the stored row
            // unchanged.
            if (query.numRowsAffected() < 1)
                throw rowChanged();
        }
    }
    // The stored row takes the whole edit buffer, which may widen a column to Any.
    for (size_t c = 0; c < cols; ++c)
        setCell(m_pos, int(c), m_edit[c]);
    m_pending = Pending::None;
    m_edit.clear();
    m_set.clear();
}

void Recordset::deleteCurrent()
{
    checkCurrent();
    if (m_table.isEmpty())
        throw Failure(3251, QStringLiteral("The result of this query cannot be changed."), Source);
    // A pending new row was never written, so it is only flagged deleted and no SQL is run.
    if (m_pending == Pending::New) {
        // A row never written: forget it.
        m_pending = Pending::None;
        m_deleted[size_t(m_pos)] = 1;
        return;
    }
    // A pending edit of this row is dropped, not written. The DELETE matches the values as they
    // were read.
    m_pending = Pending::None;
    QVariantList binds;
    const QString where = matchClause(m_pos, &binds);
    QSqlQuery query = m_connection->prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(m_table), oneRow(where)));
    m_connection->bind(query, binds);
    m_connection->run(query, QString());
    // When nothing matched, the row stays in the set and is not flagged deleted.
    if (query.numRowsAffected() < 1)
        throw rowChanged();
    m_deleted[size_t(m_pos)] = 1;
}

void Recordset::flushPending()
{
    // Writes only when the position holds a row.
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
    // Cells and flags are released, but the names stay. Every row access now raises the closed
    // failure through checkCurrent.
    m_open = false;
    m_columns.clear();
    m_columns.shrink_to_fit();
    m_deleted.clear();
    m_rows = 0;
    m_pos = 0;
}

// ---- Command -------------------------------------------------------------------------------

void Command::define(Connection* connection, const QString& sql, const QString& table,
                     const QString& key)
{
    // Parameters already set are kept. The cached query is dropped so it is prepared again for the
    // new text or connection.
    m_connection = connection;
    m_table = table;
    m_key = key;
    m_sql = sql;
    m_query.reset();
}

void Command::setText(const QString& sql)
{
    // The cached query is dropped only when the text actually changes.
    if (sql != m_sql)
        m_query.reset();
    m_sql = sql;
}

void Command::setParameter(int position, const QVariant& value)
{
    // Positions 0 to 64 are accepted, counted from zero as bind positions are. The list grows with
    // nulls, so setting position 2 on an empty list gives [null, null, value].
    if (position < 0 || position > 64)
        throw Failure(3265,
                      QStringLiteral("Item cannot be found in the collection corresponding "
                                     "to the requested name or ordinal."),
                      Source);
    while (m_params.size() <= position)
        m_params.append(QVariant());
    m_params[position] = value;
}

QSqlQuery& Command::prepared()
{
    if (!m_connection)
        throw Failure(3709, QStringLiteral("The command is not bound to a database connection."),
                      Source);
    // The query is prepared again when none exists, when the connection was reopened since it was
    // made, or when the connection is closed; in the last case prepare raises the closed failure.
    if (!m_query || m_generation != m_connection->generation() || !m_connection->isOpen()) {
        m_query.reset();
        m_query = std::make_unique<QSqlQuery>(m_connection->prepare(m_sql));
        m_generation = m_connection->generation();
    }
    return *m_query;
}

Recordset Command::open()
{
    // Each open on SQLite reuses the statement cached for this text and binds the current
    // parameters to it.
    if (m_connection && m_connection->engine() == Engine::SQLite && m_connection->isOpen()) {
        // SQLite: the rows go straight from the engine into the record set, without a variant
        // for every value on the way.
        sqlite3_stmt* statement = m_connection->sqliteStatement(m_sql);
        m_connection->bindSQLite(statement, m_params);
        return Recordset(statement, m_connection, m_table, m_key);
    }
    if (m_connection && m_connection->engine() == Engine::PostgreSQL && m_connection->isOpen()) {
        // PostgreSQL: the same, row by row from the server.
        return Recordset(m_connection, m_sql, m_params, m_table, m_key);
    }
    // Otherwise the Qt query path is taken. prepared raises a failure when there is no connection
    // or it is closed.
    QSqlQuery& query = prepared();
    m_connection->bind(query, m_params);
    m_connection->run(query, QString());
    Recordset rs(query, m_connection, m_table, m_key);
    // finish releases the result once the rows are copied, so the cached query can run again.
    query.finish();
    return rs;
}

void Command::execute()
{
    // Execute always uses the cached Qt query, on either engine, and finish releases its result
    // afterwards.
    QSqlQuery& query = prepared();
    m_connection->bind(query, m_params);
    m_connection->run(query, QString());
    query.finish();
}
