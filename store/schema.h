#pragma once
// The four tables, their indexes, and the making of a new database.

#include "store/engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace schema {

// A table of the program's databases with the columns the program reads and writes by name.
struct Table
{
    QString name;
    QStringList columns;
};

// The four tables and their columns, as every database of the program holds them. The password
// column is not among them: an older database gains it at start-up (AddPasswordColumn).
const std::vector<Table>& requiredTables();

enum class PasswordColumn { Included, Omitted };

// A row written together with the tables: a statement with ? for its values.
struct Row
{
    QString sql;
    QVariantList values;
};

// Makes a new database at location: an SQLite file (refused when the file exists) or a
// PostgreSQL database (created when missing; refused when it already holds any of the tables).
// The tables and firstRows are written in one transaction. Leaves connection open on it. Omitting
// the password column gives the layout of an older database. On any failure whatever was made is
// removed again (the file, or the PostgreSQL database when it was made here). Returns whether the
// location itself was made: always for SQLite, for PostgreSQL when the server did not have the
// database.
bool createDatabase(Connection& connection, const QString& location,
                    PasswordColumn password = PasswordColumn::Included,
                    const QList<Row>& firstRows = {});

// Drops a PostgreSQL database (for throwaway test databases); refuses SQLite locations.
void dropPostgreSQLDatabase(const QString& location);

} // namespace schema
