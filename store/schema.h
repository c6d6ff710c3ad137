#pragma once
// The four tables, their indexes, and the making of a new database.

#include "store/engine.h"

#include <QString>

namespace schema {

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
