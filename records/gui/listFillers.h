#pragma once
// The routines that fill the user and project lists straight from the database, and the helpers
// that tell which entry is selected. List view items (report-style QTreeWidget) carry the key
// "Item_<id>" of the row they stand for; list box and combo box entries carry the identifier as
// item data (Qt::UserRole).

#include "records/listKeys.h"

#include <QString>
#include <QtGlobal>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace globalCode {

// ---- item keys -------------------------------------------------------------------------------
// The key is kept as Qt::UserRole data of column 0.
void setItemKey(QTreeWidgetItem* item, const QString& key);
QString itemKey(const QTreeWidgetItem* item); // "" for an item without a key
// The top-level item with that key, or nullptr.
QTreeWidgetItem* findItemByKey(const QTreeWidget* list, const QString& key);

// ---- fillers (each reports its own failures through the error window and returns) ------------
// Every project by project number: the number, the name as the first sub-item. With an
// identifier greater than 0 that project's item is selected; one that is not there is reported.
void fillProjectListView(QTreeWidget* list, qint32 selectId);
// Every user by last name: "Smith, Ann", the abbreviation as the first sub-item. Nothing selected.
void fillUserListView(QTreeWidget* list);
// Every user by last name: "Ann Smith", the user's identifier as item data.
void fillUserListBox(QListWidget* list);

// The position (from 1) of the first selected item, -1 when none is (or the list is empty).
qint16 checkSelected(QTreeWidget* list);

} // namespace globalCode

namespace projectMaintenanceCode {

// Every user by last name: "Ann Smith", the user's identifier as item data; nothing selected.
// Reports its own failures through the error window.
void fillUserCombo(QComboBox* combo);
// The item data of the selected entry, 0 when none is selected.
qint32 getComboItemID(const QComboBox* combo);
// The index of the first entry whose item data equals id, -1 when none does.
qint16 findComboIndex(const QComboBox* combo, qint32 id);

} // namespace projectMaintenanceCode
