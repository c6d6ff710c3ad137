#include "timesheet/favorites.h"

#include "settings/iniCode.h"
#include "timesheet/timesheetCode.h"

namespace timesheetCode {
namespace {

const QString Section = QStringLiteral("favorites");

QString key(const char* name, int slot)
{
    return QLatin1String(name) + QString::number(slot);
}

QString read(const char* name, int slot)
{
    return iniCode::readINIFile(Section, key(name, slot));
}

void write(const char* name, int slot, const QString& value)
{
    iniCode::writeINIFile(Section, key(name, slot), value);
}

// Copies slot `from` into slot from + 1, each key read and written back at once.
void moveDown(int from)
{
    for (const char* name : {"FavoriteID", "FavoriteNumber", "FavoriteName"})
        write(name, from + 1, read(name, from));
}

} // namespace

QString favoriteCaption(int slot)
{
    const QString number = read("FavoriteNumber", slot);
    if (number.isEmpty())
        return QString();
    return number + QLatin1Char(' ') + read("FavoriteName", slot);
}

void addToFavorites(qint32 projectID)
{
    bool inUse[FavoriteSlots + 1] = {};
    for (int slot = 1; slot <= FavoriteSlots; ++slot)
        inUse[slot] = !read("FavoriteNumber", slot).isEmpty();

    // Room in slot 1. With slot 5 in use every slot moves down one and the fifth goes; otherwise
    // the slots before the first free one move down into it.
    int lastMoved = FavoriteSlots - 1;
    if (!inUse[FavoriteSlots])
        for (int slot = 1; slot <= FavoriteSlots; ++slot)
            if (!inUse[slot]) {
                lastMoved = slot - 1;
                break;
            }
    for (int slot = lastMoved; slot >= 1; --slot)
        moveDown(slot);

    write("FavoriteID", 1, QString::number(projectID));
    write("FavoriteNumber", 1, getProjectNumber(projectID));
    write("FavoriteName", 1, getProjectName(projectID));
}

qint32 favoriteProjectID(int slot)
{
    bool ok = false;
    const qint32 id = read("FavoriteID", slot).trimmed().toInt(&ok);
    return ok ? id : 0;
}

} // namespace timesheetCode
