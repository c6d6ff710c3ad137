/*
 * Typed readers over a record set's columns. Each passes through notNull, so a Null throws
 * InvalidUseOfNull naming the column; after that it converts, throwing Overflow or InvalidValue
 * when the value does not fit. storedText, trace and missingRow support writes and lookups by
 * identifier.
 */
#include "records/fields.h"

#include "errors/failure.h"

#include <QDebug>

namespace records {
namespace {

QVariant notNull(const Recordset& rs, const QString& name)
{
    const QVariant value = rs.value(name);
    if (value.isNull())
        throw Failure(InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(name));
    return value;
}

} // namespace

QString textField(const Recordset& rs, const QString& name)
{
    return storedText(notNull(rs, name).toString());
}

qint32 longField(const Recordset& rs, const QString& name)
{
    return notNull(rs, name).toInt();
}

quint8 byteField(const Recordset& rs, const QString& name)
{
    const int value = notNull(rs, name).toInt();
    // A stored 300 throws Overflow instead of wrapping to 44.
    if (value < 0 || value > 255)
        throw Failure(Failure::Overflow, QStringLiteral("Overflow (%1)").arg(name));
    return quint8(value);
}

QDate dateField(const Recordset& rs, const QString& name)
{
    const QVariant value = notNull(rs, name);
    const QDate date = value.toDate();
    // A value that does not convert gives an invalid QDate, reported as a type mismatch.
    if (!date.isValid())
        throw Failure(Failure::InvalidValue, QStringLiteral("Type mismatch (%1)").arg(name));
    return date;
}

Currency currencyField(const Recordset& rs, const QString& name)
{
    // The integer is taken as ten-thousandths as it stands: 15000 becomes 1.5000.
    return Currency::fromUnits(notNull(rs, name).toLongLong());
}

bool boolField(const Recordset& rs, const QString& name)
{
    return notNull(rs, name).toBool();
}

float hoursField(const Recordset& rs, const QString& name)
{
    // The double is narrowed to float, matching what the records hold.
    return float(notNull(rs, name).toDouble());
}

QString storedText(const QString& text)
{
    // Only a null QString becomes ""; an empty non-null text passes through unchanged.
    return text.isNull() ? QStringLiteral("") : text;
}

void trace(const QString& text)
{
#ifndef NDEBUG
    qDebug().noquote() << text;
#else
    Q_UNUSED(text);
#endif
}

bool missingRow(Recordset& rs, const QString& traceLine)
{
    if (!rs.eof())
        return false;
    trace(traceLine);
    // The set is closed here, so a caller that gets true only has to return.
    rs.close();
    return true;
}

} // namespace records
