/*
 * Builds the multi-line text of the About box's system information from the program state's main
 * connection, the operating system, Qt and the settings file. When the connection is open it asks
 * the engine for its version, either SQLite's or a PostgreSQL server's. When it is closed it
 * reports that, and shows the configured connection string as the location.
 */
#include "help/system_info.h"

#include "platform/platform.h"
#include "platform/version.h"
#include "records/program_state.h"
#include "settings/iniCode.h"

#include <QSqlQuery>
#include <QStringList>
#include <QSysInfo>

namespace help {
namespace {

// The engine's own version, or "" when it cannot be asked.
QString engineVersion(const Connection& connection)
{
    if (!connection.isOpen())
        return QString();
    // A query that fails or returns no row yields "", so the caller still gets its engine name.
    QSqlQuery query(connection.database());
    const QString sql = connection.engine() == Engine::SQLite
                            ? QStringLiteral("SELECT sqlite_version()")
                            : QStringLiteral("SHOW server_version");
    if (!query.exec(sql) || !query.next())
        return QString();
    return query.value(0).toString();
}

} // namespace

QString systemInformation()
{
    const ProgramState& s = state();
    const Connection& db = s.cnnMain;
    QString engine;
    if (!db.isOpen())
        engine = QStringLiteral("none (the database is not open)");
    else
        engine = (db.engine() == Engine::SQLite ? QStringLiteral("SQLite")
                                                : QStringLiteral("PostgreSQL")) +
                 QLatin1Char(' ') + engineVersion(db);
    // An open connection reports where it actually is; a closed one can only show what it was
    // configured with.
    const QString location = db.isOpen() ? db.location() : s.strConnectionString;

    QStringList lines;
    lines << QStringLiteral("Program: ") + platform::productName() + QLatin1Char(' ') +
                 globalCode::versionNumber();
    lines << QStringLiteral("Operating system: ") + QSysInfo::prettyProductName() +
                 QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
                 QSysInfo::kernelVersion() + QStringLiteral(", ") +
                 QSysInfo::currentCpuArchitecture() + QLatin1Char(')');
    // Shows the Qt library loaded at run time beside the version the program was compiled against;
    // the two can differ.
    lines << QStringLiteral("Qt version: ") + QString::fromLatin1(qVersion()) +
                 QStringLiteral(" (built with ") + QStringLiteral(QT_VERSION_STR) +
                 QLatin1Char(')');
    // Trimming removes the space left after "SQLite" or "PostgreSQL" when engineVersion returned
    // "".
    lines << QStringLiteral("Database engine: ") + engine.trimmed();
    lines << QStringLiteral("Database location: ") + location;
    lines << QStringLiteral("Program folder: ") + platform::programFolder();
    lines << QStringLiteral("Settings file: ") + iniCode::settingsFilePath();
    return lines.join(QLatin1Char('\n'));
}

} // namespace help
