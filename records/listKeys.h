#pragma once
// Item keys of the list views and the folder of a path: the selection helpers that need no
// window.

#include <QString>
#include <QtGlobal>

namespace globalCode {

// The key of a list view item that stands for a row: "Item_" and the row's identifier (Item_12).
QString makeItemKey(qint32 id);

// The identifier in an item key: Item_12 gives 12. A key whose tail is not a number is a
// failure (raised to the caller).
qint32 getIDFromKey(const QString& key);

// The folder part of a path: the text before its last '/' or '\' (C:\Data\tallyroll.mdb gives
// C:\Data); a path without one is returned whole. A Null or empty path, or one whose only
// separator is its first character, gives the program's own folder.
QString getFolderFromPath(const QString& path);

} // namespace globalCode
