#pragma once
// What the two maintenance screens' lists share: sorting by a clicked column header, column
// widths kept as fractions of the list's width, the main window's pop-up menu on a right click,
// and the item that stands for the row being edited.

#include <QList>
#include <QObject>
#include <QString>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class ListColumns : public QObject
{
public:
    // widths: each column's share of the list's width, kept at every resize.
    ListColumns(QTreeWidget* list, QList<double> widths);

    // The column click: sorts by that column's text, without regard to letter case; the sort
    // column clicked again turns the order round, another column sorts ascending.
    void columnClick(int column);
    // Sorts a refilled list as the last column click did (nothing before the first click).
    void reapply();
    int sortColumn() const { return m_column; }
    bool ascending() const { return m_ascending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sort();
    void fitColumns();

    QTreeWidget* m_list;
    QList<double> m_widths;
    int m_column = -1;
    bool m_ascending = true;
};

namespace maintenanceScreens {

// The selected item of a list (the first), nullptr when none is.
QTreeWidgetItem* selectedItem(const QTreeWidget* list);
// Selects the item with that key, or none for an empty key, without the list telling anyone.
void selectQuietly(QTreeWidget* list, const QString& key);
// Shows a pop-up menu of the main window at the mouse (or under the list's current item when the
// keyboard asked for it).
void showPopup(QMenu* menu, QTreeWidget* list, const QPoint& at);
// Closes a screen: its child window in the main window's work area, or the screen itself.
void closeScreen(QWidget* screen);

} // namespace maintenanceScreens
