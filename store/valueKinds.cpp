/*
 * Maps a column name's prefix to the kind of value it holds, turns a value read from either engine
 * into that kind's form, and turns a value into the form SQLite stores before it is bound. kindOf
 * feeds normalise when reading; storedForm goes the other way when writing. isoDate reads a
 * leading date straight from an engine's raw bytes, without building a QString first.
 */
#include "store/valueKinds.h"

#include "errors/failure.h"
#include "store/storeInternals.h"

using Kind = ValueKind;

// The prefixes are tried in this order and the first match wins; startsWith is case-sensitive, so
// "SumOfHours" is a Double but "sumofHours" falls through to Any, and "curTotal" is an Int64.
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

QVariant normalise(Kind kind, const QVariant& raw)
{
    // A Null stays Null whatever the kind, before any conversion could turn it into 0, false or an
    // empty text.
    if (raw.isNull())
        return QVariant();
    switch (kind) {
    case Kind::Date: {
        if (raw.typeId() == QMetaType::QDate)
            return raw;
        if (raw.typeId() == QMetaType::QDateTime)
            return raw.toDateTime().date();
        // A text such as "2026-03-05 14:07:09" is cut to its first ten characters, "2026-03-05",
        // and becomes that date; a text that gives no valid date is returned as it was read.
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

QVariant normalise(const QString& column, const QVariant& raw)
{
    return normalise(kindOf(column), raw);
}

QVariant storedForm(Engine engine, const QVariant& value)
{
    // PostgreSQL cannot store the character NUL in a text, and SQLite would keep it where only
    // this engine's copy of the office could read it: such a text is refused alike on both,
    // before anything is written, with a message the operator can act on.
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw Failure(Failure::InvalidValue,
                      QStringLiteral("The text contains the character NUL (code 0), which the "
                                     "database cannot store. Remove it and try again."),
                      StoreSource);
    // The check for NUL runs on every engine first; after it, PostgreSQL values and Nulls go back
    // unchanged.
    if (engine != Engine::SQLite || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // A date-time keeps only its date, so 14:07:09 on 2026-03-05 is stored as "2026-03-05",
        // the same text a plain date gives.
        return value.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

QDate isoDate(const char* text, int length)
{
    // At least ten bytes and dashes at offsets 4 and 7 are required before any digit is read, so
    // no byte beyond length is touched.
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return QDate();
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    // The three parts are built digit by digit, so "2026-03-05" gives 2026, 3 and 5; a month or
    // day out of range, as in "2026-13-01", makes QDate invalid, which the caller sees as no date.
    return QDate(parts[0], parts[1], parts[2]);
}
