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

void RowSink::appendRead(int column, const QVariant& value)
{
    m_records.appendCell(column, normalise(m_records.m_columns[size_t(column)].kind, value));
}

bool RowSink::appendCompact(int column, const EngineValue& value)
{
    using Form = EngineValue::Form;
    Recordset::Column& col = m_records.m_columns[size_t(column)];
    qint64 number = 0;
    switch (col.kind) {
    case ValueKind::Int32:
        if (value.form != Form::Integer)
            return false;
        number = qint64(qint32(value.integer));
        break;
    case ValueKind::Int64:
        if (value.form != Form::Integer)
            return false;
        number = value.integer;
        break;
    case ValueKind::Bool:
        if (value.form != Form::Integer && value.form != Form::Boolean)
            return false;
        number = value.integer != 0 ? 1 : 0;
        break;
    case ValueKind::Double:
        if (value.form == Form::Real)
            number = std::bit_cast<qint64>(value.real);
        else if (value.form == Form::Integer)
            number = std::bit_cast<qint64>(double(value.integer));
        else
            return false;
        break;
    case ValueKind::Date: {
        if (value.form != Form::Text && value.form != Form::Date)
            return false;
        const QDate day = isoDate(value.text, value.length);
        if (!day.isValid() || (value.form == Form::Date && value.length != 10))
            return false;
        number = day.toJulianDay();
        break;
    }
    case ValueKind::Text:
        if (value.form != Form::Text)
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
