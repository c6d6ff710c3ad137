/*
 * ListColumns becomes a child object of one QTreeWidget: it keeps the list's column widths at
 * fixed shares of the list's width on every resize, and re-orders the list's top-level items by
 * the text of a clicked column. The sort state (column and direction) lives in the object between
 * clicks, so reapply can repeat it after the list is refilled. The free functions below give the
 * maintenance screens quiet selection by key, pop-up menus placed at a list position, and closing
 * a screen with its work-area frame.
 */
#include "maintenance/gui/listScreen.h"

#include "records/gui/listFillers.h"

#include <QEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

// Parenting to the list ties this object's life to the list's; the event filter is what routes the
// list's resizes to fitColumns.
ListColumns::ListColumns(QTreeWidget* list, QList<double> widths)
    : QObject(list)
    , m_list(list)
    , m_widths(std::move(widths))
{
    // Without this the header would stretch the last column to fill the list and override its
    // share.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsClickable(true);
    list->installEventFilter(this);
}

// For example, a first click on column 2 sorts it ascending, a second click on 2 turns it
// descending, and a click on column 0 then starts over ascending.
void ListColumns::columnClick(int column)
{
    if (column == m_column) {
        m_ascending = !m_ascending;
    } else {
        m_column = column;
        m_ascending = true;
    }
    sort();
}

void ListColumns::reapply()
{
    if (m_column >= 0)
        sort();
}

void ListColumns::sort()
{
    // Taking the items out drops them from the selection, so the selection and the current item
    // are noted first and restored after; the blocker keeps all of this from reaching the list's
    // listeners.
    const QSignalBlocker quiet(m_list);
    QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    QTreeWidgetItem* current = m_list->currentItem();
    QList<QTreeWidgetItem*> items;
    // Taking from index 0 until none are left keeps the present order, which stable_sort then
    // keeps among equal texts.
    while (m_list->topLevelItemCount() > 0)
        items << m_list->takeTopLevelItem(0);
    const int column = m_column;
    const bool ascending = m_ascending;
    std::stable_sort(items.begin(), items.end(),
                     [column, ascending](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         // For example, "apple" against "Banana" gives a negative order, so
                         // "apple" comes first ascending and last descending; "Alpha" and "ALPHA"
                         // compare equal and stay as they were.
                         const int order =
                             a->text(column).compare(b->text(column), Qt::CaseInsensitive);
                         return ascending ? order < 0 : order > 0;
                     });
    m_list->addTopLevelItems(items);
    // NoUpdate makes the current item come back without touching the selection, which the loop
    // below restores.
    if (current)
        m_list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    // The header only shows the indicator; the ordering itself is the one done above.
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(column,
                                       ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool ListColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::Resize)
        fitColumns();
    // Returning false lets the list handle its resize as usual after the columns are fitted.
    return false;
}

void ListColumns::fitColumns()
{
    // For example, a list 400 pixels wide with shares {0.25, 0.75} gets columns of 100 and 300;
    // fractions of a pixel are dropped.
    const int width = m_list->width();
    for (int i = 0; i < m_widths.size(); ++i)
        m_list->header()->resizeSection(i, int(width * m_widths.at(i)));
}

namespace maintenanceScreens {

// Only top-level items are looked at, in list order.
QTreeWidgetItem* selectedItem(const QTreeWidget* list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    return nullptr;
}

void selectQuietly(QTreeWidget* list, const QString& key)
{
    const QSignalBlocker quiet(list);
    // The selection is cleared before the key is checked, so an empty key or a key that
    // findItemByKey does not find leaves nothing selected.
    list->clearSelection();
    if (key.isEmpty())
        return;
    if (QTreeWidgetItem* item = globalCode::findItemByKey(list, key)) {
        list->setCurrentItem(item);
        item->setSelected(true);
    }
}

void showPopup(QMenu* menu, QTreeWidget* list, const QPoint& at)
{
    // A null menu shows nothing; the point is in viewport coordinates and is mapped to the screen.
    if (!menu)
        return;
    menu->popup(list->viewport()->mapToGlobal(at));
}

void closeScreen(QWidget* screen)
{
    // A screen inside a work-area child window closes that frame, not only the widget within it.
    if (auto* child = qobject_cast<QMdiSubWindow*>(screen->parentWidget()))
        child->close();
    else
        screen->close();
}

} // namespace maintenanceScreens
