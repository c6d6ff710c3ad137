#pragma once
// The first database of an office: one Super User, "System Administrator" (ADM), with the
// default password. tallyroll-admin makes it on request; an installed program offers to make it
// at its first start.

#include "store/schema.h"

#include <QString>

namespace firstDatabase {

// The row of the Super User with the given password digest.
schema::Row superUserRow(const QString& digest);

// Whether the program starts for the first time as installed: no database location set in any
// settings file and no database at the default location. A location that was set and is missing
// is an error of its own, not a first start.
bool firstStart();

// Makes a new SQLite database at the default location (its folder too) with the four tables and
// the Super User with the default password. Throws Failure when it cannot; a half-made file is
// removed.
void createAtDefaultLocation();

} // namespace firstDatabase
