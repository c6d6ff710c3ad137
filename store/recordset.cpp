/*
 * Keeps a query's result column by column and walks it with a cursor. Each column has a kind taken
 * from its name, and a cell is kept in that kind's compact form: numbers as 64-bit integers, texts
 * as strings, with a null flag beside each. When a value does not fit its column's kind, the whole
 * column turns into plain variants for all its rows. Rows are filled here from a Qt query or
 * through RowSink, and read back with cell(); cursor moves skip rows flagged deleted and call
 * flushPending first. setValue gathers changes to the current row in an edit buffer, which value()
 * reads until it is flushed or close() drops it.
 */
#include "errors/failure.h"
#include "store/engine.h"
#include "store/storeInternals.h"
#include "store/valueKinds.h"

#include <QSqlRecord>
#include <bit>

namespace {

using Kind = ValueKind;

} // namespace

// Thrown by setValue when the record set has no table to write back to.
Failure readOnlyResult()
{
    return Failure(Failure::ReadOnlyResult,
                   QStringLiteral("The result of this query cannot be changed."), StoreSource);
}

// With an empty name, as for an ordinal out of range, the message carries no name; otherwise the
// name is appended in parentheses.
Failure itemNotFound(const QString& name)
{
    if (name.isEmpty())
        return Failure(Failure::ItemNotFound,
                       QStringLiteral("Item cannot be found in the collection corresponding "
                                      "to the requested name or ordinal."),
                       StoreSource);
    return Failure(Failure::ItemNotFound,
                   QStringLiteral("Item cannot be found in the collection corresponding to "
                                  "the requested name or ordinal (%1).")
                       .arg(name),
                   StoreSource);
}

// Reads the whole result at once. A statement that is not a SELECT still gets its column names but
// no rows. The cursor starts on row 0, which is EOF when there are no rows.
Recordset::Recordset(QSqlQuery& query, const Connection* connection, QString table, QString key)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_key(std::move(key))
    , m_open(true)
{
    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    QStringList names;
    for (int c = 0; c < cols; ++c)
        names << rec.fieldName(c);
    setNames(names);
    if (query.isSelect()) {
        while (query.next()) {
            for (int c = 0; c < cols; ++c)
                appendCell(c, normalise(m_columns[size_t(c)].kind, query.value(c)));
            ++m_rows;
        }
    }
    m_deleted.assign(size_t(m_rows), 0);
    m_pos = 0;
}

// Resets every column to empty storage, dropping any cells already held, so it must come before
// any cell is appended.
void Recordset::setNames(const QStringList& names)
{
    m_names = names;
    m_columns.assign(size_t(names.size()), Column());
    for (int c = 0; c < names.size(); ++c)
        m_columns[size_t(c)].kind = kindOf(names.at(c));
}

// No bounds check is made, so row and column must be in range. The null flag is looked at first,
// so the placeholder kept for a null is never returned.
QVariant Recordset::cell(int row, int column) const
{
    const Column& col = m_columns[size_t(column)];
    if (col.nulls[size_t(row)])
        return QVariant();
    switch (col.kind) {
    case Kind::Int32:
        return int(col.numbers[size_t(row)]);
    case Kind::Int64:
        return col.numbers[size_t(row)];
    case Kind::Double:
        // A double's bits are kept in the integer vector, and bit_cast gives back exactly the same
        // value, e.g. 0.1 comes back as 0.1 with no rounding.
        return std::bit_cast<double>(col.numbers[size_t(row)]);
    case Kind::Bool:
        return col.numbers[size_t(row)] != 0;
    case Kind::Date:
        // Dates are kept as Julian day numbers, e.g. 2000-01-01 as 2451545.
        return QDate::fromJulianDay(col.numbers[size_t(row)]);
    case Kind::Text:
        return col.texts[size_t(row)];
    case Kind::Any:
        break;
    }
    return col.others[size_t(row)];
}

namespace {

// Whether a normalised value has the form a column keeps (a null fits every column).
bool fits(Kind kind, const QVariant& value)
{
    switch (kind) {
    case Kind::Int32:
        return value.typeId() == QMetaType::Int;
    case Kind::Int64:
        return value.typeId() == QMetaType::LongLong;
    case Kind::Double:
        return value.typeId() == QMetaType::Double;
    case Kind::Bool:
        return value.typeId() == QMetaType::Bool;
    case Kind::Date:
        return value.typeId() == QMetaType::QDate;
    case Kind::Text:
        return value.typeId() == QMetaType::QString;
    // Any takes every value, so a column changes kind at most once.
    case Kind::Any:
        return true;
    }
    return false;
}

// Gives the integer a compact column keeps for a value that fits it. Int32 and Int64 both go
// through toLongLong.
qint64 numberOf(Kind kind, const QVariant& value)
{
    switch (kind) {
    case Kind::Double:
        return std::bit_cast<qint64>(value.toDouble());
    case Kind::Date:
        return value.toDate().toJulianDay();
    case Kind::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value.toLongLong();
    }
}

} // namespace

// Every existing cell is read with cell() while the old kind still holds. Changing the kind first
// would read the wrong vector.
void Recordset::makeAny(int column)
{
    Column& col = m_columns[size_t(column)];
    if (col.kind == Kind::Any)
        return;
    std::vector<QVariant> all;
    all.reserve(col.nulls.size());
    for (size_t r = 0; r < col.nulls.size(); ++r)
        all.push_back(cell(int(r), column));
    col.kind = Kind::Any;
    col.numbers = {};
    col.texts = {};
    col.others = std::move(all);
}

// A null never changes the column's kind. Example: an Int32 column given a QString does not fit,
// so the column turns Any and the text lands in others.
void Recordset::appendCell(int column, const QVariant& value)
{
    const bool null = !value.isValid();
    if (!null && !fits(m_columns[size_t(column)].kind, value))
        makeAny(column);
    Column& col = m_columns[size_t(column)];
    // The kind's vector gets an entry even for a null (0 or an empty string), so row r is index r
    // in both nulls and the values.
    col.nulls.push_back(null);
    switch (col.kind) {
    case Kind::Text:
        col.texts.push_back(null ? QString() : value.toString());
        break;
    case Kind::Any:
        col.others.push_back(value);
        break;
    default:
        col.numbers.push_back(null ? 0 : numberOf(col.kind, value));
        break;
    }
}

// Overwrites an existing cell by the same rules as appendCell, including turning the whole column
// Any. The row must already exist.
void Recordset::setCell(int row, int column, const QVariant& value)
{
    const bool null = !value.isValid();
    if (!null && !fits(m_columns[size_t(column)].kind, value))
        makeAny(column);
    Column& col = m_columns[size_t(column)];
    col.nulls[size_t(row)] = null;
    switch (col.kind) {
    case Kind::Text:
        col.texts[size_t(row)] = null ? QString() : value.toString();
        break;
    case Kind::Any:
        col.others[size_t(row)] = value;
        break;
    default:
        col.numbers[size_t(row)] = null ? 0 : numberOf(col.kind, value);
        break;
    }
}

bool Recordset::eof() const
{
    // m_pos runs from -1 (before the first row) to m_rows (after the last). A closed or empty set
    // is at both ends at once.
    return !m_open || m_pos >= m_rows || m_rows == 0;
}
bool Recordset::bof() const
{
    return !m_open || m_pos < 0 || m_rows == 0;
}

void Recordset::skipDeletedForward()
{
    // Stops at m_rows when no undeleted row follows.
    while (m_pos >= 0 && m_pos < m_rows && m_deleted[size_t(m_pos)])
        ++m_pos;
}

void Recordset::skipDeletedBackward()
{
    // Stops at -1 when no undeleted row comes before.
    while (m_pos >= 0 && m_pos < m_rows && m_deleted[size_t(m_pos)])
        --m_pos;
}

void Recordset::moveFirst()
{
    flushPending();
    m_pos = 0;
    skipDeletedForward();
}

// From BOF (-1) this lands on row 0; at EOF it stays at m_rows.
void Recordset::moveNext()
{
    flushPending();
    if (m_pos < m_rows)
        ++m_pos;
    skipDeletedForward();
}

void Recordset::movePrevious()
{
    flushPending();
    if (m_pos >= 0)
        --m_pos;
    skipDeletedBackward();
}

// With every row deleted, the backward skip ends at -1 and the cursor is put at EOF instead, e.g.
// three rows all deleted give m_pos 3.
void Recordset::moveLast()
{
    flushPending();
    m_pos = m_rows - 1;
    skipDeletedBackward();
    if (m_pos < 0)
        m_pos = m_rows; // nothing left: at the end
}

// Counts the rows not flagged deleted. A closed set has no flags and counts 0.
int Recordset::recordCount() const
{
    int n = 0;
    for (char d : m_deleted)
        n += d ? 0 : 1;
    return n;
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= m_names.size())
        throw itemNotFound();
    return m_names.at(index);
}

int Recordset::fieldIndex(const QString& name) const
{
    // Exact, case-sensitive match; with duplicate names the first one wins.
    const int i = int(m_names.indexOf(name));
    if (i < 0)
        throw itemNotFound(name);
    return i;
}

void Recordset::checkCurrent() const
{
    // A closed set fails here first, so it never reports NoCurrentRecord.
    if (!m_open)
        throw Failure(Failure::ObjectClosed,
                      QStringLiteral("Operation is not allowed when the object is closed."),
                      StoreSource);
    if (m_pos < 0 || m_pos >= m_rows || m_deleted[size_t(m_pos)])
        throw Failure(Failure::NoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                     "deleted. Requested operation requires a current record."),
                      StoreSource);
}

// The current-row check comes before the index check. While an edit is pending the buffer is read,
// so set values show here and untouched fields show the row's copied values.
QVariant Recordset::value(int index) const
{
    checkCurrent();
    if (index < 0 || index >= m_names.size())
        fieldName(index); // raises the failure for a field that is not there
    if (m_pending != Pending::None)
        return m_edit[size_t(index)];
    return cell(m_pos, index);
}

QVariant Recordset::value(const QString& name) const
{
    return value(fieldIndex(name));
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    // An unknown name fails before the current-row and read-only checks.
    const int index = fieldIndex(name);
    checkCurrent();
    if (m_table.isEmpty())
        throw readOnlyResult();
    // The first change copies the whole current row into m_edit and clears m_set. Later changes
    // only overwrite their own field, and m_set marks the fields that were given.
    if (m_pending == Pending::None) {
        const size_t cols = size_t(m_names.size());
        m_edit.clear();
        m_edit.reserve(cols);
        for (size_t c = 0; c < cols; ++c)
            m_edit.push_back(cell(m_pos, int(c)));
        m_set.assign(cols, 0);
        m_pending = Pending::Edit;
    }
    m_edit[size_t(index)] = normalise(m_columns[size_t(index)].kind, value);
    m_set[size_t(index)] = 1;
}

void Recordset::close()
{
    // Like the engine's own record sets, closing writes nothing still pending; it is dropped.
    m_pending = Pending::None;
    m_open = false;
    // Frees the column storage. The names stay, so fieldName and fieldIndex still answer after
    // close.
    m_columns.clear();
    m_columns.shrink_to_fit();
    m_deleted.clear();
    m_rows = 0;
    m_pos = 0;
}
