/*
 * Reads an SQLite query straight through the engine's C interface into a record set.
 * StatementCache keeps statements prepared per SQL text; readSQLite takes one from it, binds the
 * values, steps through the rows and hands each cell to a RowSink. The sink keeps a cell compactly
 * from engineValue, or else calls back for the value as Qt's driver would give it and the value as
 * stored. Statements are reset before binding and again when reading ends, because cached
 * statements are used again.
 */
#include "errors/failure.h"
#include "store/engine.h"
#include "store/rowSink.h"
#include "store/storeInternals.h"
#include "store/valueKinds.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace {

// A value of an SQLite result column as Qt's SQLite driver gives it.
QVariant sqliteValue(sqlite3_stmt* statement, int column)
{
    // The storage class of this row's cell decides the type, not the column's declared type, so
    // one column may give different types from row to row.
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
        // Text: the length is the byte count of the UTF-8, taken after the text is fetched.
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    }
}

// The engine's failure on handle, as the connection reports it.
Failure sqliteFailure(const Connection& connection, sqlite3* handle)
{
    // The extended result code goes as text, e.g. 2067 for a UNIQUE constraint.
    return engineFailure(connection, QString::fromUtf8(sqlite3_errmsg(handle)),
                         QString::number(sqlite3_extended_errcode(handle)));
}

// Binds values to a statement the way Connection::bind does to a query.
void bindValues(const Connection& connection, sqlite3_stmt* statement, const QVariantList& values)
{
    // A cached statement may still hold the last run's state and values; resetting and clearing
    // first makes each use start alike.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Too few or too many values for the statement's parameters are refused up front, rather than
    // leaving parameters null.
    if (sqlite3_bind_parameter_count(statement) != values.size())
        throw Failure(Failure::DatabaseError, QStringLiteral("Parameter count mismatch"),
                      StoreSource);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = storedForm(connection.engine(), values.at(i));
        int rc = SQLITE_OK;
        // A null string or byte array binds NULL; an empty but non-null one binds an empty value.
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
                // Truth values go as 1 and 0, the form in which SQLite keeps them. Parameters are
                // numbered from 1, hence i + 1.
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
                // freed at the end of this block.
                rc = sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw sqliteFailure(connection, sqlite3_db_handle(statement));
    }
}

// A value of the current row as the engine stores it, for the optimistic check: a text as its
// bytes (compared as such, whatever their encoding), anything else as it is.
QVariant storedValue(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                          sqlite3_column_bytes(statement, column));
    return sqliteValue(statement, column);
}

// One value of the current row as the engine holds it.
EngineValue engineValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return EngineValue::whole(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return EngineValue::floating(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return EngineValue::string(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
            sqlite3_column_bytes(statement, column));
    // A blob goes as Other, so it is always read the long way. NULL is handled by the caller
    // before this.
    default:
        return EngineValue::other();
    }
}

} // namespace

StatementCache::~StatementCache()
{
    clear();
}

void StatementCache::clear()
{
    // Finalizes every cached statement, so a pointer handed out earlier must not be used after
    // this.
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
}

sqlite3_stmt* StatementCache::statement(const Connection& connection, const QString& sql)
{
    // Gives nullptr for a connection of another engine. A statement already prepared for this text
    // is returned without checking that the connection is open.
    if (connection.engine() != Engine::SQLite)
        return nullptr;
    if (sqlite3_stmt* known = m_statements.value(sql))
        return known;
    if (!connection.isOpen())
        throw connectionClosed();
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The SQLite driver gives no connection handle."), StoreSource);
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and used many times.
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        // The failure is taken from the connection before finalizing, while it still holds
        // prepare's message.
        const Failure failure = sqliteFailure(connection, db);
        sqlite3_finalize(statement);
        throw failure;
    }
    // Statements built at run time are few; should they pile up, start afresh.
    if (m_statements.size() >= 256)
        clear();
    // The 257th distinct text empties a cache of 256 and is then its only entry.
    m_statements.insert(sql, statement);
    return statement;
}

Recordset readSQLite(const Connection& connection, const QString& sql, const QVariantList& values,
                     const QString& table, const QString& key)
{
    // The connection must be SQLite, since the cache gives nullptr otherwise.
    sqlite3_stmt* statement = connection.statementCache().statement(connection, sql);
    bindValues(connection, statement, values);
    RowSink sink(connection, table, key);
    // The first step comes before the names: it prepares the statement again when a table
    // changed since it was prepared, and a SELECT * then has the table's new columns.
    int rc = sqlite3_step(statement);
    const int cols = sqlite3_column_count(statement);
    QStringList names;
    for (int c = 0; c < cols; ++c) {
        // Named as Qt's SQLite driver names them: without quotes or a table in front.
        QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
        // Example: "t"."title" loses its quotes to t.title, then everything up to the last dot,
        // giving title. Without a dot, lastIndexOf gives -1 and the whole name stays.
        name.remove(QLatin1Char('"'));
        names << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    }
    sink.setNames(names);
    // rc already holds the first step's result, so the first row is not skipped.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
        for (int c = 0; c < cols; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_NULL)
                sink.appendNull(c);
            else
                sink.append(c, engineValue(statement, c), [statement, c] {
                    return RowSink::Read{sqliteValue(statement, c), storedValue(statement, c)};
                });
        }
        sink.endRow();
    }
    // Any result other than SQLITE_DONE ends the read with a failure, and the rows gathered so far
    // are dropped with the sink.
    if (rc != SQLITE_DONE) {
        const Failure failure = sqliteFailure(connection, sqlite3_db_handle(statement));
        sqlite3_reset(statement);
        throw failure;
    }
    // Resetting ends the statement's run so it no longer holds the database open for reading, and
    // clearing drops the bound copies until the next use.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return sink.finish();
}
