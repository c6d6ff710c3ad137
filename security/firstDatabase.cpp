/*
 * Creates an office's first database and decides when an installed program should offer to make
 * it. firstStart checks the default location, and createAtDefaultLocation makes the folder and the
 * file. The file gets one Super User row from superUserRow, whose password digest comes from
 * clsMD5.
 */
#include "security/firstDatabase.h"

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "security/clsMD5.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/engine.h"

#include <QDir>
#include <QFileInfo>

namespace firstDatabase {

schema::Row superUserRow(const QString& digest)
{
    // The values bind in the listed column order; security level 4 is the Super User.
    return {QStringLiteral("INSERT INTO \"User Details\" (\"strFirstName\", \"strLastName\", "
                           "\"strAbbreviation\", \"bytSecurityLevel\", \"strPassword\") VALUES "
                           "(?, ?, ?, ?, ?)"),
            {QStringLiteral("System"), QStringLiteral("Administrator"), QStringLiteral("ADM"), 4,
             digest}};
}

bool firstStart()
{
    if (!platform::installedLayout())
        return false;
    const QString location = iniCode::databaseLocation();
    const QString defaultPath = iniCode::defaultDatabasePath();
    // The paths are compared after cleaning, so a stored location that differs only by redundant
    // separators still counts as the default; any other location is never a first start.
    return QDir::cleanPath(location) == QDir::cleanPath(defaultPath) &&
           !QFileInfo::exists(defaultPath);
}

void createAtDefaultLocation()
{
    const QString path = iniCode::defaultDatabasePath();
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Failure(Failure::InvalidLocation,
                      QStringLiteral("The folder %1 could not be made.").arg(folder),
                      QStringLiteral("firstDatabase"));
    const QString digest = clsMD5().MD5(securityCode::defaultPassword());
    // A file that fails on the way is removed again; one that was there before is refused and
    // stays as it was.
    ProgramState scratch;
    // The scratch state only lends its connection, which is closed once the file is made.
    schema::createDatabase(scratch.cnnMain, path, schema::PasswordColumn::Included,
                           {superUserRow(digest)});
    scratch.cnnMain.close();
}

} // namespace firstDatabase
