#pragma once
// The database engine as the rest of the program sees it: a connection, commands with
// positional parameters, and record sets that are private, client-side copies of a result which
// the caller may change and write back. Write-back is optimistic: a row that another connection
// changed or deleted since it was read is refused, never overwritten.
//
// Works the same over SQLite (a file) and PostgreSQL (a server).

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The store's own, behind its private headers: the SQLite statements a connection keeps for
// reading, and the filling of a record set as an engine reads its rows.
class StatementCache;
class RowSink;

// The form a column's values take, from the prefix of its name (lng, cur, dbl, bln, dat, str...).
enum class ValueKind : quint8 { Int32, Int64, Double, Bool, Date, Text, Any };

enum class Engine { SQLite, PostgreSQL };

// Where the database is: a file path (SQLite) or postgresql://user@host:port/dbname.
struct Location
{
    Engine engine = Engine::SQLite;
    QString path; // SQLite
    QString user; // PostgreSQL
    QString host;
    int port = 5432;
    QString database;

    // Parses a location; a PostgreSQL location holding a password is refused (Failure).
    static Location parse(const QString& text);
    QString toString() const;
};

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database at location. Raises a Failure when it does not exist, cannot be
    // reached, is not a database or is not one of this program's databases. An SQLite file is
    // never created here.
    void open(const QString& location);
    bool isOpen() const;
    // Whether the server has closed this open connection (a PostgreSQL server that restarted or
    // ended the session): the connection can then only be opened again. Never waits for the
    // server. Always false on SQLite.
    bool closedByServer() const;
    void close();

    Engine engine() const { return m_engine; }
    QString location() const { return m_location; }
    QSqlDatabase database() const;
    // Grows by one each time the connection is opened, so prepared statements know when to
    // prepare themselves again.
    quint64 generation() const { return m_generation; }

    // How long one statement may run, and how long it may wait for a lock another desk holds:
    // "StatementTimeout" and "LockTimeout" in section "default" of the settings file, in seconds
    // (30 and 10 when they are not set), read when the connection opens. PostgreSQL holds every
    // statement to both; SQLite waits for another desk's lock as long as the lock limit. A wait
    // that runs past a limit ends in a Failure (TimedOut) that names it.
    std::chrono::milliseconds statementTimeout() const { return m_statementTimeout; }
    std::chrono::milliseconds lockTimeout() const { return m_lockTimeout; }

    // Runs a statement that returns no rows; values are bound to its ? placeholders.
    void execute(const QString& sql, const QVariantList& values = {});
    // The column names of a table, in table order; raises a Failure when the table is missing.
    QStringList columns(const QString& table) const;
    bool hasTable(const QString& table) const;

    // Prepares a statement on this connection (raises a Failure with the engine's message).
    QSqlQuery prepare(const QString& sql) const;
    // Binds values in the form the engine stores them.
    void bind(QSqlQuery& query, const QVariantList& values) const;
    // Runs a prepared query; raises a Failure with the engine's message.
    void run(QSqlQuery& query, const QString& what) const;

    // The SQLite statements kept for reading rows until the connection closes (the store's own;
    // see Command::open).
    StatementCache& statementCache() const { return *m_statements; }

private:
    void openSQLite(const Location& location);
    void openPostgreSQL(const Location& location);
    void checkSchema();

    QString m_name;
    QString m_location;
    Engine m_engine = Engine::SQLite;
    quint64 m_generation = 0;
    std::chrono::milliseconds m_statementTimeout{30000};
    std::chrono::milliseconds m_lockTimeout{10000};
    std::unique_ptr<StatementCache> m_statements;
};

// Double-quotes an SQL identifier ("Project Details").
QString quoteName(const QString& name);

// A client-side copy of a query's result.
class Recordset
{
public:
    Recordset() = default;
    // Reads every row of an executed query. table and key name the table a row is written back
    // to and its key column; an empty table makes the record set read-only, an empty key
    // locates rows by their values alone.
    Recordset(QSqlQuery& query, const Connection* connection, QString table, QString key);

    bool isOpen() const { return m_open; }
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    // Rows not deleted.
    int recordCount() const;

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int index) const;
    bool hasField(const QString& name) const { return m_names.contains(name); }
    // The index of a field by name, for reading many rows by index; a name the record set does
    // not hold raises ItemNotFound.
    int fieldIndex(const QString& name) const;
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    void setValue(const QString& name, const QVariant& value);

    // Appends an empty row and makes it current; update() inserts it.
    void addNew();
    // Writes the current row's changes (or the new row). After a new row is written its key
    // field holds the identifier the engine assigned.
    void update();
    // Deletes the current row in the database; the cursor stays until it is moved.
    void deleteCurrent();
    // Writes any change still pending.
    void updateBatch();
    void close();

    // The identifier the engine assigned to the last row this record set added (0 if none).
    qint64 lastInsertedId() const { return m_lastInsertedId; }

private:
    friend class RowSink;

    // One column of the rows read, kept in the form its name's prefix gives so that a large
    // result takes little memory: whole numbers, truth values, dates (as Julian days) and
    // doubles (as their bits) in eight bytes each, texts as strings, anything else (and a column
    // that came to hold a value of another form) as variants.
    struct Column
    {
        ValueKind kind = ValueKind::Any;
        std::vector<qint64> numbers;
        std::vector<QString> texts;
        std::vector<QVariant> others;
        std::vector<bool> nulls;
        // The rows whose value above does not show exactly what the engine stores (a date with
        // a time of day, a number beyond 32 bits, text in another encoding...): the stored
        // value, for the optimistic check of write-back. Kept for writable record sets only.
        QHash<int, QVariant> stored;
    };

    void setNames(const QStringList& names);
    QVariant cell(int row, int column) const;
    // Appends a value (normalised for its column) to a column; setCell replaces one.
    void appendCell(int column, const QVariant& value);
    void setCell(int row, int column, const QVariant& value);
    // Keeps a column as variants from now on.
    void makeAny(int column);

    void checkCurrent() const;
    void flushPending();
    // The condition that the row still holds, in the database, what was read into it.
    QString matchClause(int row, QVariantList* binds) const;
    QString oneRow(const QString& where) const;
    void skipDeletedForward();
    void skipDeletedBackward();

    const Connection* m_connection = nullptr;
    QString m_table;
    QString m_key;
    QStringList m_names;
    std::vector<Column> m_columns; // the rows as last read or written
    std::vector<char> m_deleted;
    int m_rows = 0;
    int m_pos = 0;
    bool m_open = false;
    // The current row's pending change (edit or new row).
    enum class Pending { None, Edit, New } m_pending = Pending::None;
    std::vector<QVariant> m_edit;
    std::vector<char> m_set;
    qint64 m_lastInsertedId = 0;
};

// A statement with positional parameters on one connection, prepared once per connection.
class Command
{
public:
    Command() = default;
    // Binds the command to a connection and gives its statement. table and key say where the
    // rows of its result are written back (see Recordset).
    void define(Connection* connection, const QString& sql, const QString& table = QString(),
                const QString& key = QString());
    void setText(const QString& sql);
    const QString& text() const { return m_sql; }
    void setParameter(int position, const QVariant& value);
    const QVariantList& parameters() const { return m_params; }
    Connection* connection() const { return m_connection; }

    // Runs the command and returns its rows (no login check: see globalCode::getRecordset).
    Recordset open();
    // Runs a statement that returns no rows.
    void execute();

private:
    QSqlQuery& prepared();

    Connection* m_connection = nullptr;
    QString m_sql;
    QString m_table;
    QString m_key;
    QVariantList m_params;
    std::unique_ptr<QSqlQuery> m_query;
    quint64 m_generation = 0;
};
