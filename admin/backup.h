#pragma once
// Dated backup copies of the database, and the check of a database before the program switches
// to it: the options screen's work that needs no window.
//
// A file database is copied with the engine's online backup, a consistent copy even while other
// desks write, and the copy is checked before it counts as made. A server database is copied with
// the server's own dump program (pg_dump), when it is installed.

#include "errors/failure.h"

#include <QDate>
#include <QString>
#include <chrono>

struct Location;

namespace adminCode {

// Opens a connection of its own on location and reads the tables "Project Details", "Times" and
// "User Details" through it; raises a Failure when any of that fails. Nothing of the program's
// state changes.
void checkDatabase(const QString& location);

// The dated name of a backup: stem followed by the day of the month, the month number and the
// four-digit year, without leading zeros, then extension (tallyroll + 5 March 2003 + ".mdb" gives
// tallyroll532003.mdb).
QString datedName(const QString& stem, const QDate& day, const QString& extension);

// Where today's backup goes. The dated name when it is free or already holds a backup made
// today (which the new one replaces). Otherwise that name holds the backup of another day with
// the same digits (11 January and 1 November), which is kept: the name gains the full date
// ("_2003-11-01"), and a number after that should that be taken by another day's file too.
QString backupTarget(const QString& stem, const QDate& today, const QString& extension);

// A backup that was not made. The kind says what went wrong; the text says it in words.
class BackupFailure : public Failure
{
public:
    enum Kind {
        Busy,      // the database stayed locked by other desks for longer than the wait allowed
        Integrity, // the copy failed its check and was removed
        NoTool,    // a server database, and no pg_dump to copy it with
        Other,     // anything else: the folder cannot be written, the disk is full, ...
    };
    BackupFailure(Kind kind, const QString& text);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The copy made: its full name, and the dated name it would have had when another day's backup
// holds that name (empty otherwise).
struct BackupResult
{
    QString copy;
    QString keptOlder;
};

// Copies the SQLite database file at path beside it under backupTarget(path without its last
// four characters, today, ".mdb"), with the engine's online backup on a connection of its own,
// then checks the copy (PRAGMA integrity_check). The copy is written under a temporary name and
// takes its real name only once it passed the check, so a failed backup never replaces an
// earlier one. Waits at most lockWait for other desks' locks. Raises a BackupFailure.
BackupResult backupSQLite(const QString& path, const QDate& today,
                          std::chrono::milliseconds lockWait);

// The steps of backupSQLite, for those who time them. copySQLite writes a consistent copy of the
// database at path into the file copy (which it overwrites) with the engine's online backup,
// waiting at most lockWait for other desks' locks; raises a BackupFailure (Busy or Other).
// sqliteIntegrity gives what PRAGMA integrity_check says of the file at path: "ok" when sound.
void copySQLite(const QString& path, const QString& copy, std::chrono::milliseconds lockWait);
QString sqliteIntegrity(const QString& path);

// The pg_dump program on the search path; empty when it is not installed.
QString pgDumpProgram();

// Dumps the PostgreSQL database of location with pg_dump in its custom format into folder, named
// after the database (backupTarget with ".dump"), and checks that pg_restore can read the dump
// back when pg_restore is installed. Raises a BackupFailure (NoTool without pg_dump).
BackupResult backupPostgreSQL(const Location& location, const QString& folder, const QDate& today);

} // namespace adminCode
