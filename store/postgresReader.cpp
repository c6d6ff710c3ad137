#include "errors/failure.h"
#include "store/engine.h"
#include "store/rowSink.h"
#include "store/storeInternals.h"

#include <QSqlDriver>
#include <charconv>
#include <libpq-fe.h>

namespace {

// PostgreSQL's type identifiers of the columns read without a detour.
enum PgType : Oid {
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

// The engine's own handle behind a PostgreSQL driver; nullptr when it gives none.
PGconn* driverHandle(const QSqlDatabase& database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The engine's own handle of an open PostgreSQL connection.
PGconn* postgresHandle(const Connection& connection)
{
    if (!connection.isOpen())
        throw connectionClosed();
    PGconn* handle = driverHandle(connection.database());
    if (!handle)
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The PostgreSQL driver gives no connection handle."),
                      StoreSource);
    return handle;
}

// A value as the server stores it, for the optimistic check: the text the server gave, which is
// what the value cast to text gives (save for a truth value, whose cast is spelt out).
QVariant storedValue(Oid type, const char* text, int length)
{
    if (type == PgBool)
        return text[0] == 't' ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(text, length);
}

// A value of a row as the server sent it (as text), in the form the record set takes.
EngineValue engineValue(Oid type, const char* text, int length)
{
    switch (type) {
    case PgInt2:
    case PgInt4:
    case PgInt8: {
        qint64 v = 0;
        if (std::from_chars(text, text + length, v).ec == std::errc())
            return EngineValue::whole(v);
        break;
    }
    case PgFloat4:
    case PgFloat8: {
        double v = 0;
        if (std::from_chars(text, text + length, v).ec == std::errc())
            return EngineValue::floating(v);
        break;
    }
    case PgBool:
        return EngineValue::truth(text[0] == 't');
    case PgText:
    case PgVarchar:
    case PgBpchar:
        return EngineValue::string(text, length);
    case PgDate:
        return EngineValue::date(text, length);
    default:
        break;
    }
    return EngineValue::other();
}

} // namespace

Recordset readPostgreSQL(const Connection& connection, const QString& sql,
                         const QVariantList& values, const QString& table, const QString& key)
{
    PGconn* handle = postgresHandle(connection);
    // The values go as text (bytes as binary), their types taken from where they stand.
    const int count = int(values.size());
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const char*> pointers(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0);
    std::vector<int> formats(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        const QVariant& v = values.at(i);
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
            text = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            text = v.toByteArray();
            formats[size_t(i)] = 1;
            break;
        default:
            text = v.toString().toUtf8();
            break;
        }
        pointers[size_t(i)] = text.constData();
        lengths[size_t(i)] = int(text.size());
    }
    // A query of Qt's driver that was read to its end may still hold its last result; like the
    // driver itself when it sends a query, let it go.
    while (PGresult* pending = PQgetResult(handle))
        PQclear(pending);
    const QByteArray statement = numberedPlaceholders(sql);
    if (!PQsendQueryParams(handle, statement.constData(), count, nullptr, pointers.data(),
                           lengths.data(), formats.data(), 0))
        throw Failure(Failure::DatabaseError, QString::fromUtf8(PQerrorMessage(handle)).trimmed(),
                      StoreSource);
    // Row by row: the rows are kept only here, in their compact form.
    PQsetSingleRowMode(handle);

    RowSink sink(connection, table, key);
    QString error;
    QString code;
    std::vector<Oid> types;
    while (PGresult* result = PQgetResult(handle)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            const int cols = PQnfields(result);
            if (types.empty() && !sink.hasNames()) {
                QStringList names;
                for (int c = 0; c < cols; ++c) {
                    names << QString::fromUtf8(PQfname(result, c));
                    types.push_back(PQftype(result, c));
                }
                sink.setNames(names);
            }
            const int rows = error.isEmpty() ? PQntuples(result) : 0;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    if (PQgetisnull(result, r, c)) {
                        sink.appendNull(c);
                        continue;
                    }
                    const char* text = PQgetvalue(result, r, c);
                    const int length = PQgetlength(result, r, c);
                    const Oid type = types[size_t(c)];
                    sink.append(c, engineValue(type, text, length), [=] {
                        return RowSink::Read{postgresValue(type, text, length),
                                             storedValue(type, text, length)};
                    });
                }
                sink.endRow();
            }
        } else if (status != PGRES_COMMAND_OK && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            if (error.isEmpty())
                error = QString::fromUtf8(PQerrorMessage(handle)).trimmed();
            code = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        }
        PQclear(result);
    }
    if (!error.isEmpty())
        throw engineFailure(connection, error, code);
    return sink.finish();
}

bool Connection::closedByServer() const
{
    // A connection the server closed no longer counts as open (isOpen() is false), but it is
    // still this connection's: only close() gives it up.
    if (engine() != Engine::PostgreSQL || !QSqlDatabase::contains(m_name))
        return false;
    PGconn* handle = driverHandle(QSqlDatabase::database(m_name, false));
    if (!handle)
        return false;
    // Reads whatever the server sent meanwhile without waiting (libpq's socket does not block).
    // A server that ended the session first says so, then closes the socket: the second read
    // finds the end.
    for (int read = 0; read < 2 && PQstatus(handle) == CONNECTION_OK; ++read)
        if (PQconsumeInput(handle) == 0)
            break;
    return PQstatus(handle) == CONNECTION_BAD;
}
