#pragma once
// The store's own: the filling of a record set as an engine's reader goes through its rows, shared
// by the SQLite and the PostgreSQL reader. Each cell is kept in its column's compact form when
// the engine gave it in a form that the column shows exactly, and otherwise goes the long way:
// the value as Qt's driver would give it, normalised, and, in a record set that can be written
// back, the value as the engine stores it beside it, for the optimistic check.

#include "store/engine.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// A value as an engine's reader met it, before it takes the form of its column.
struct EngineValue
{
    enum class Form : quint8 {
        Integer, // a whole number: integer
        Real,    // a floating-point number: real
        Boolean, // a truth value: integer, 0 or 1
        Text,    // a text: text and length, UTF-8, not terminated
        Date,    // the engine's own date, "YYYY-MM-DD": text and length
        Other,   // anything else: only the reader's own conversion serves
    };
    Form form = Form::Other;
    qint64 integer = 0;
    double real = 0;
    const char* text = nullptr;
    int length = 0;

    static EngineValue whole(qint64 v) { return {Form::Integer, v, 0, nullptr, 0}; }
    static EngineValue floating(double v) { return {Form::Real, 0, v, nullptr, 0}; }
    static EngineValue truth(bool v) { return {Form::Boolean, v ? 1 : 0, 0, nullptr, 0}; }
    static EngineValue string(const char* t, int n) { return {Form::Text, 0, 0, t, n}; }
    static EngineValue date(const char* t, int n) { return {Form::Date, 0, 0, t, n}; }
    static EngineValue other() { return {}; }
};

class RowSink
{
public:
    RowSink(const Connection& connection, QString table, QString key);

    bool hasNames() const { return !m_records.m_names.isEmpty(); }
    // The result's column names; each column's kind comes from its name.
    void setNames(const QStringList& names);

    // A value read the long way: as Qt's driver gives it, and as the engine stores it, in the
    // form the optimistic check compares (see Recordset::matchClause).
    struct Read
    {
        QVariant value;
        QVariant stored;
    };

    // Appends one cell to the current row, columns in order: in its column's compact form when
    // value fits it exactly, otherwise as read() gives it.
    template <typename ReadFn> void append(int column, const EngineValue& value, ReadFn&& read)
    {
        if (!appendCompact(column, value))
            appendRead(column, read());
    }
    void appendNull(int column);
    // Ends the current row.
    void endRow() { ++m_records.m_rows; }

    // The record set read, its cursor on the first row.
    Recordset finish();

private:
    bool appendCompact(int column, const EngineValue& value);
    void appendRead(int column, const Read& read);

    Recordset m_records;
};
