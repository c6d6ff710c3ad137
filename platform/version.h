#pragma once
// The program's version, as the build sets it.

#include <QString>

namespace globalCode {

// Major, minor and revision joined by ".": "2.0.0".
inline QString versionNumber()
{
    return QStringLiteral("%1.%2.%3")
        .arg(TALLYROLL_VERSION_MAJOR)
        .arg(TALLYROLL_VERSION_MINOR)
        .arg(TALLYROLL_VERSION_PATCH);
}

} // namespace globalCode
