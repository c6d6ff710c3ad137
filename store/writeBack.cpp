/*
 * Writes a Recordset's staged changes back to its table, using only the set's own state: m_pending
 * says whether the current row m_pos is new or edited, m_edit holds the staged values, m_set flags
 * which columns were given one, m_deleted marks rows that are gone, and each column's stored map
 * holds values to be compared as the engine stores them. addNew stages a row, update sends an
 * INSERT or an UPDATE, and deleteCurrent sends a DELETE. An UPDATE or DELETE must match every
 * column as it was read; when it touches no row, a RowChanged failure is raised.
 */
#include "errors/failure.h"
#include "store/engine.h"
#include "store/storeInternals.h"
#include "store/valueKinds.h"

namespace {

Failure rowChanged()
{
    return Failure(Failure::RowChanged,
                   QStringLiteral("The row could not be saved because another desk changed or "
                                  "deleted it after it was read. Read it again and repeat the "
                                  "change."),
                   StoreSource);
}

} // namespace

void Recordset::addNew()
{
    // checkCurrent runs only when the set is not open, so an open set can take a new row wherever
    // its position is.
    if (!m_open)
        checkCurrent();
    // A set with no table names nowhere to write, so adding, like deleting, is refused.
    if (m_table.isEmpty())
        throw readOnlyResult();
    // m_edit and m_set are reused for the new row, so an edit still pending on the current row is
    // written first.
    flushPending();
    const size_t cols = size_t(m_names.size());
    for (size_t c = 0; c < cols; ++c)
        appendCell(int(c), QVariant());
    m_deleted.push_back(0);
    // The new row's cells are appended as Nulls and it becomes the current row: with 5 rows, m_pos
    // becomes 5 and m_rows becomes 6.
    m_pos = m_rows++;
    m_edit.assign(cols, QVariant());
    // Every flag starts at 0, so only the columns given a value afterwards go into the INSERT.
    m_set.assign(cols, 0);
    m_pending = Pending::New;
}

QString Recordset::matchClause(int row, QVariantList* binds) const
{
    // Every column must still hold what was read: a row changed or deleted by another
    // connection since then matches nothing. A value whose form here does not show exactly what
    // the engine stores is compared as stored, so that a row another program wrote can be saved.
    QStringList parts;
    // Binds are appended in column order, the same order as the ? marks. For example, column a
    // read as 3 and column b read as Null give "a = ? AND b IS NULL" with binds [3].
    const bool sqlite = m_connection->engine() == Engine::SQLite;
    const size_t cols = size_t(m_names.size());
    for (size_t c = 0; c < cols; ++c) {
        const QString col = quoteName(m_names.at(qsizetype(c)));
        const Column& column = m_columns[c];
        if (const auto stored = column.stored.constFind(row); stored != column.stored.cend()) {
            // On PostgreSQL a stored value is compared with the column cast to text; on SQLite a
            // byte array is compared with the column cast to BLOB, and any other stored value is
            // compared directly.
            if (!sqlite)
                parts << QStringLiteral("CAST(%1 AS text) = ?").arg(col);
            else if (stored->typeId() == QMetaType::QByteArray)
                parts << QStringLiteral("CAST(%1 AS BLOB) = ?").arg(col);
            else
                parts << col + QStringLiteral(" = ?");
            *binds << *stored;
            continue;
        }
        const QVariant v = cell(row, int(c));
        // "= NULL" is never true in SQL, so a Null that was read is matched with IS NULL and takes
        // no bind.
        if (v.isNull()) {
            parts << col + QStringLiteral(" IS NULL");
        } else {
            parts << col + QStringLiteral(" = ?");
            *binds << v;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

QString Recordset::oneRow(const QString& where) const
{
    // With a key, the match is used as it is.
    if (!m_key.isEmpty())
        return where;
    // A table without a key: of several equal rows, exactly one is meant.
    const QString locator =
        m_connection->engine() == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
    // For example, "a = ?" on table T becomes rowid IN (SELECT rowid FROM "T" WHERE a = ? LIMIT 1)
    // on SQLite, and the same with ctid on PostgreSQL.
    return QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE %3 LIMIT 1)")
        .arg(locator, quoteName(m_table), where);
}

void Recordset::update()
{
    checkCurrent();
    // With nothing pending, update sends nothing and leaves the row as it is.
    if (m_pending == Pending::None)
        return;
    const size_t cols = size_t(m_names.size());
    int newKey = -1;
    if (m_pending == Pending::New) {
        QStringList names;
        QStringList marks;
        QVariantList binds;
        for (size_t c = 0; c < cols; ++c) {
            if (!m_set[c])
                continue;
            names << quoteName(m_names.at(qsizetype(c)));
            marks << QStringLiteral("?");
            binds << m_edit[c];
        }
        QString sql = QStringLiteral("INSERT INTO %1 ").arg(quoteName(m_table));
        // A new row with no column set is still inserted, with every column at its default.
        sql += names.isEmpty()
                   ? QStringLiteral("DEFAULT VALUES")
                   : QStringLiteral("(%1) VALUES (%2)")
                         .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // With a key, RETURNING gives back the identifier the engine chose, so the new row can be
        // matched later.
        if (!m_key.isEmpty())
            sql += QStringLiteral(" RETURNING ") + quoteName(m_key);
        QSqlQuery query = m_connection->prepare(sql);
        m_connection->bind(query, binds);
        m_connection->run(query, QString());
        if (!m_key.isEmpty() && query.next()) {
            m_lastInsertedId = query.value(0).toLongLong();
            newKey = fieldIndex(m_key);
            // The identifier is kept whole as a 64-bit number in m_lastInsertedId, while the cell
            // gets it in the key column's own form (a lng key gives a 32-bit value).
            m_edit[size_t(newKey)] = normalise(m_key, query.value(0));
        }
    } else {
        QStringList sets;
        QVariantList binds;
        for (size_t c = 0; c < cols; ++c) {
            if (!m_set[c])
                continue;
            sets << quoteName(m_names.at(qsizetype(c))) + QStringLiteral(" = ?");
            binds << m_edit[c];
        }
        // When no column was set, no UPDATE is sent, but the pending edit is still ended below.
        if (!sets.isEmpty()) {
            QVariantList matchBinds;
            const QString where = matchClause(m_pos, &matchBinds);
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(quoteName(m_table), sets.join(QStringLiteral(", ")), oneRow(where));
            QSqlQuery query = m_connection->prepare(sql);
            // The SET values come first and the match values after, in the same order as their ?
            // marks in the statement.
            m_connection->bind(query, binds + matchBinds);
            m_connection->run(query, QString());
            if (query.numRowsAffected() < 1)
                throw rowChanged();
        }
    }
    // What was written is now what the row holds; the columns left alone keep what was read.
    for (size_t c = 0; c < cols; ++c) {
        // A new row takes every staged value, Nulls included; an edited row takes only the columns
        // it set. The stored entry is removed because the cell now shows what was written.
        if (m_pending == Pending::New || m_set[c]) {
            setCell(m_pos, int(c), m_edit[c]);
            m_columns[c].stored.remove(m_pos);
        }
    }
    // An identifier the key's form does not hold (beyond 32 bits) is compared as stored.
    if (newKey >= 0 && m_edit[size_t(newKey)].toLongLong() != m_lastInsertedId)
        m_columns[size_t(newKey)].stored.insert(m_pos,
                                                m_connection->engine() == Engine::SQLite
                                                    ? QVariant(m_lastInsertedId)
                                                    : QVariant(QString::number(m_lastInsertedId)));
    m_pending = Pending::None;
    m_edit.clear();
    m_set.clear();
}

void Recordset::deleteCurrent()
{
    checkCurrent();
    if (m_table.isEmpty())
        throw readOnlyResult();
    // A new row that was never inserted is only marked deleted here; no SQL is sent.
    if (m_pending == Pending::New) {
        // A row never written: forget it.
        m_pending = Pending::None;
        m_deleted[size_t(m_pos)] = 1;
        return;
    }
    // A pending edit on an existing row is dropped, not written, before the row is deleted.
    m_pending = Pending::None;
    QVariantList binds;
    const QString where = matchClause(m_pos, &binds);
    QSqlQuery query = m_connection->prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(m_table), oneRow(where)));
    m_connection->bind(query, binds);
    m_connection->run(query, QString());
    // The row is marked deleted only after the DELETE has touched a row, so on RowChanged it stays
    // in the set.
    if (query.numRowsAffected() < 1)
        throw rowChanged();
    m_deleted[size_t(m_pos)] = 1;
}

void Recordset::flushPending()
{
    // Only a pending change on a row within 0 to m_rows - 1 is written; any other pending state is
    // left as it is.
    if (m_pending != Pending::None && m_pos >= 0 && m_pos < m_rows)
        update();
}

void Recordset::updateBatch()
{
    // All that is written is the current row's pending change; the set holds no other queued rows.
    flushPending();
}
