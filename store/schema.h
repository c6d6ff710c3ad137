#pragma once
// The four tables, their indexes, and the making of a new database.

#include "store/engine.h"

#include <QString>
#include <QStringList>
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

// Makes a new database at location: an SQLite file (refused when the file exists) or a
// PostgreSQL database (created when missing; refused when it already holds any of the tables).
// Leaves connection open on it with the tables made. Omitting the password column gives the
// layout of an older database.
void createDatabase(Connection& connection, const QString& location,
                    PasswordColumn password = PasswordColumn::Included);

// Drops a PostgreSQL database (for throwaway test databases); refuses SQLite locations.
void dropPostgreSQLDatabase(const QString& location);

} // namespace schema
