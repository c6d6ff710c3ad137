#pragma once
// The store's own: what its parts share behind store/engine.h. Nothing outside store/ includes
// this header; the engines' own handle types stay here.

#include "errors/failure.h"
#include "store/engine.h"

#include <QHash>
#include <QString>
#include <QVariantList>

struct sqlite3_stmt;

// The source every failure of the store names.
inline const QString StoreSource = QStringLiteral("Database");

// A failure the engine reported on connection: its message, its own code of the failure
// (SQLSTATE on PostgreSQL, the result code on SQLite) and, when given, what was being done. A
// wait that ran past one of the connection's limits becomes a TimedOut failure that names the
// limit and its setting.
Failure engineFailure(const Connection& connection, QString text, const QString& code,
                      const QString& what = QString());

// A use of a connection that is not open.
Failure connectionClosed();
// A field or parameter that is not there; name, when given, is shown with the message.
Failure itemNotFound(const QString& name = QString());
// A change to a record set that cannot be written back.
Failure readOnlyResult();

// On SQLite, the engine's own prepared statements for the record sets' reads, prepared once and
// kept until the connection closes. Empty on PostgreSQL.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement for sql on the open connection, prepared on first use. Raises a Failure
    // with the engine's message.
    sqlite3_stmt* statement(const Connection& connection, const QString& sql);
    // Finalises every statement: before the engine's connection closes, which it refuses to do
    // with statements still open.
    void clear();

private:
    QHash<QString, sqlite3_stmt*> m_statements;
};

// The fast readers: they run sql (with ? for its values) on an open connection and copy every
// row straight from the engine into a record set, without a variant for every value on the way.
// table and key say where its rows are written back (see Recordset).
Recordset readSQLite(const Connection& connection, const QString& sql, const QVariantList& values,
                     const QString& table, const QString& key);
Recordset readPostgreSQL(const Connection& connection, const QString& sql,
                         const QVariantList& values, const QString& table, const QString& key);
