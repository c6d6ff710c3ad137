#pragma once
// The store's own: the form a column's values take, from the prefix of its name, and the turning
// of values read from either engine into that one form, so that the rest of the program never
// sees an engine's own.

#include "store/engine.h"

#include <QDate>
#include <QString>
#include <QVariant>

// The kind of a column by its name: lng and byt 32-bit whole numbers, cur 64-bit ones, dbl and
// SumOf doubles, bln truth values, dat dates, str and mem texts; anything else as it is read.
ValueKind kindOf(const QString& column);

// A value read from an engine in the form its kind gives (a Null stays Null; a value that does
// not convert is kept as it was read).
QVariant normalise(ValueKind kind, const QVariant& raw);
QVariant normalise(const QString& column, const QVariant& raw);

// A value in the form the engine stores it, for binding: SQLite keeps dates as "YYYY-MM-DD"
// texts and truth values as 0 and 1; PostgreSQL takes values as they are. A text holding the
// character NUL is refused on both (a Failure, InvalidValue).
QVariant storedForm(Engine engine, const QVariant& value);

// "YYYY-MM-DD" at the start of an engine's text, as the date it names (invalid otherwise).
QDate isoDate(const char* text, int length);
