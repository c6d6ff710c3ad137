#include "store/rowSink.h"

#include "store/valueKinds.h"

#include <bit>

RowSink::RowSink(const Connection& connection, QString table, QString key)
{
    m_records.m_connection = &connection;
    m_records.m_table = std::move(table);
    m_records.m_key = std::move(key);
    m_records.m_open = true;
}

void RowSink::setNames(const QStringList& names)
{
    m_records.setNames(names);
}

void RowSink::appendNull(int column)
{
    m_records.appendCell(column, QVariant());
}

void RowSink::appendRead(int column, const Read& read)
{
    m_records.appendCell(column, normalise(m_records.m_columns[size_t(column)].kind, read.value));
    if (!m_records.m_table.isEmpty() && !read.stored.isNull())
        m_records.m_columns[size_t(column)].stored.insert(m_records.m_rows, read.stored);
}

namespace {

// Whole numbers a double holds exactly.
constexpr qint64 ExactInDouble = qint64(1) << 53;

// Whether a text reads into a string that gives the same bytes back: valid UTF-8, without a
// byte order mark in front (which reading drops).
bool exactText(const char* text, int length)
{
    if (length >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF')
        return false;
    return QByteArrayView(text, length).isValidUtf8();
}

} // namespace

bool RowSink::appendCompact(int column, const EngineValue& value)
{
    using Form = EngineValue::Form;
    Recordset::Column& col = m_records.m_columns[size_t(column)];
    qint64 number = 0;
    switch (col.kind) {
    case ValueKind::Int32:
        if (value.form != Form::Integer || value.integer != qint64(qint32(value.integer)))
            return false;
        number = value.integer;
        break;
    case ValueKind::Int64:
        if (value.form != Form::Integer)
            return false;
        number = value.integer;
        break;
    case ValueKind::Bool:
        // SQLite keeps truth values as the numbers 0 and 1; on PostgreSQL a number is no truth
        // value, and is compared as the number it is.
        if (value.form != Form::Boolean &&
            !(value.form == Form::Integer && m_records.m_connection->engine() == Engine::SQLite))
            return false;
        if (value.integer != 0 && value.integer != 1)
            return false;
        number = value.integer;
        break;
    case ValueKind::Double:
        if (value.form == Form::Real)
            number = std::bit_cast<qint64>(value.real);
        else if (value.form == Form::Integer && value.integer <= ExactInDouble &&
                 value.integer >= -ExactInDouble)
            number = std::bit_cast<qint64>(double(value.integer));
        else
            return false;
        break;
    case ValueKind::Date: {
        if (value.form != Form::Text && value.form != Form::Date)
            return false;
        // Only a day alone: a time of day after it would be lost.
        const QDate day = isoDate(value.text, value.length);
        if (!day.isValid() || value.length != 10)
            return false;
        number = day.toJulianDay();
        break;
    }
    case ValueKind::Text:
        if (value.form != Form::Text || !exactText(value.text, value.length))
            return false;
        col.texts.push_back(QString::fromUtf8(value.text, value.length));
        col.nulls.push_back(false);
        return true;
    case ValueKind::Any:
        return false;
    }
    col.numbers.push_back(number);
    col.nulls.push_back(false);
    return true;
}

Recordset RowSink::finish()
{
    m_records.m_deleted.assign(size_t(m_records.m_rows), 0);
    m_records.m_pos = 0;
    return std::move(m_records);
}
