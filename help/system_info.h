#pragma once
// What the About box's System Info shows: the operating system, the Qt version, the database
// engine and where the database is.

#include <QString>

namespace help {

// Several lines of "Name: value". Raises a Failure when the program has not started (there is
// no program state to ask about the database).
QString systemInformation();

} // namespace help
