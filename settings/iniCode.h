#pragma once
// The settings file tallyroll.ini, read and written one key at a time. It lives in the program's
// folder, or for an installed program in the user's configuration folder, where the office's
// files in the system configuration folders (/etc/xdg/tallyroll/tallyroll.ini) give the values
// the user's own file does not (platform::settingsFolder, platform::systemSettingsFiles).

#include <QString>
#include <functional>

namespace iniCode {

// Full path of the settings file.
QString settingsFilePath();
// The default database: tallyroll.mdb in the program's folder, or for an installed program in the
// user's data folder.
QString defaultDatabasePath();

// Where the database is: "DatabaseLoc" of section "default", or the default database when it is
// empty. A file named by a relative path is taken relative to the program's folder, not to the
// folder the program happened to be started from; a server location (postgresql://...) is
// returned as it is.
QString databaseLocation();

// A location as databaseLocation() takes it: a relative file path is made absolute against the
// program's folder (an installed program's data folder), an empty one gives the default database,
// a server location stays as it is.
QString resolveDatabaseLocation(const QString& location);

// The value of key in section; for a key that is missing or empty, the office's value, else for a
// known key its default, which is also written into the file (not into an installed program's:
// it keeps only what was set at the desk). Returns "" when that write fails or on any other error.
// Values longer than 199 characters come back cut to their first 199.
QString readINIFile(const QString& section, const QString& key);

// The value readINIFile would give, without writing a missing default into the file: for tools
// that only read the settings. Nothing is shown on failure.
QString peekINIFile(const QString& section, const QString& key);

// Writes one value; on failure shows "Error Writing " and the file's path and returns false.
bool writeINIFile(const QString& section, const QString& key, const QString& value);

// The main window tells the settings where it stands, for the defaults of the placement keys
// ("Left", "Top", "Height", "Width", "WindowState"). Without a provider the window's initial
// placement is used.
using PlacementProvider = std::function<QString(const QString& key)>;
PlacementProvider setPlacementProvider(PlacementProvider provider);

} // namespace iniCode
