/*
 * Builds and parses the "Item_<id>" keys that tie list view items to rows, and takes the folder
 * part of a path, falling back to the program's own folder.
 */
#include "records/listKeys.h"

#include "errors/failure.h"
#include "platform/platform.h"

namespace globalCode {
namespace {
const QString KeyPrefix = QStringLiteral("Item_");
}

QString makeItemKey(qint32 id)
{
    return KeyPrefix + QString::number(id);
}

qint32 getIDFromKey(const QString& key)
{
    bool ok = false;
    // mid skips the prefix length without checking the text there: "Item_12" gives 12, and a key
    // shorter than the prefix leaves an empty tail that fails toInt.
    const qint32 id = key.mid(KeyPrefix.size()).trimmed().toInt(&ok);
    if (!ok)
        throw Failure(Failure::InvalidValue,
                      QStringLiteral("Type mismatch: \"%1\" is not an item key.").arg(key));
    return id;
}

QString getFolderFromPath(const QString& path)
{
    if (path.isNull())
        return platform::programFolder();
    // The later of the two separators counts, so "C:\Data/x.mdb" gives "C:\Data"; a leading-only
    // separator gives left(0), which is empty.
    const qsizetype last =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = last < 0 ? path : path.left(last);
    return folder.isEmpty() ? platform::programFolder() : folder;
}

} // namespace globalCode
