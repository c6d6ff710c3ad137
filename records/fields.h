#pragma once
// Reading and writing a record's columns. A Null in a column that the records do not repair is a
// failure ("Invalid use of Null"), raised to the caller; texts are never written as Null.

#include "records/currency.h"
#include "store/engine.h"

#include <QDate>
#include <QString>

namespace records {

enum : long { InvalidUseOfNull = 94 };

QString textField(const Recordset& rs, const QString& name);
qint32 longField(const Recordset& rs, const QString& name);
quint8 byteField(const Recordset& rs, const QString& name);
QDate dateField(const Recordset& rs, const QString& name);
Currency currencyField(const Recordset& rs, const QString& name);
bool boolField(const Recordset& rs, const QString& name);
// Hours: the column read as a single-precision number.
float hoursField(const Recordset& rs, const QString& name);

// A text as it is written: never Null, an empty text at most.
QString storedText(const QString& text);

// Writes a trace line in debug builds; release builds write nothing.
void trace(const QString& text);

// Whether the record set of a row looked up by identifier came back empty; if so the trace line
// is written and the record set closed (a missing row is not an error: the caller does nothing).
bool missingRow(Recordset& rs, const QString& traceLine);

} // namespace records
