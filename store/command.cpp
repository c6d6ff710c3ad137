/*
 * Binds one SQL statement to a connection, with parameters set by position, and runs it. The
 * prepared query is made lazily in prepared() and reused until the text changes, the command is
 * redefined, or the connection is reopened or closed; open() bypasses it for SQLite and
 * PostgreSQL.
 */
#include "errors/failure.h"
#include "store/engine.h"
#include "store/storeInternals.h"

void Command::define(Connection* connection, const QString& sql, const QString& table,
                     const QString& key)
{
    m_connection = connection;
    m_table = table;
    m_key = key;
    m_sql = sql;
    // Parameters set earlier are kept; only the prepared query is dropped, so the next run
    // prepares on the new connection.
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
        throw itemNotFound();
    // Pads with null values: setting position 2 on an empty list gives null, null, value.
    while (m_params.size() <= position)
        m_params.append(QVariant());
    m_params[position] = value;
}

QSqlQuery& Command::prepared()
{
    if (!m_connection)
        throw Failure(Failure::NoConnection,
                      QStringLiteral("The command is not bound to a database connection."),
                      StoreSource);
    // The connection's generation rises on each successful open, so a query prepared before a
    // reopen is rebuilt even though the connection is open again.
    if (!m_query || m_generation != m_connection->generation() || !m_connection->isOpen()) {
        m_query.reset();
        m_query = std::make_unique<QSqlQuery>(m_connection->prepare(m_sql));
        m_generation = m_connection->generation();
    }
    return *m_query;
}

Recordset Command::open()
{
    if (m_connection && m_connection->engine() == Engine::SQLite && m_connection->isOpen()) {
        // SQLite: the rows go straight from the engine into the record set, without a variant
        // for every value on the way.
        return readSQLite(*m_connection, m_sql, m_params, m_table, m_key);
    }
    if (m_connection && m_connection->engine() == Engine::PostgreSQL && m_connection->isOpen()) {
        // PostgreSQL: the same, row by row from the server.
        return readPostgreSQL(*m_connection, m_sql, m_params, m_table, m_key);
    }
    QSqlQuery& query = prepared();
    m_connection->bind(query, m_params);
    m_connection->run(query, QString());
    Recordset rs(query, m_connection, m_table, m_key);
    // finish is called only after the record set has been built from the query.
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
