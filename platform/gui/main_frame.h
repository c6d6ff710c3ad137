#pragma once
// The main window as the screens see it: the frame that holds them, with its toolbar buttons,
// menus and task timer found by name. The application's main window is one; the screens and
// dialogs of the layers below the application reach it only through this.

#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QTimer;
class QWidget;

class MainFrame
{
public:
    virtual ~MainFrame() = default;

    // The navigation keys, in the order navigation compares them; also the keys of the toolbar
    // buttons.
    static const QStringList& navigationKeys();

    // The frame's own window: the owner of the screens' dialogs, and the caption.
    virtual QWidget* frameWindow() = 0;
    // The toolbar button of a navigation key; nullptr for any other key.
    virtual QAction* toolButton(const QString& key) const = 0;
    // The menu items and pop-up menus, by their names (mnuPassword, mnuTimesheetPopup, ...).
    virtual QAction* menuItem(const QString& name) const = 0;
    virtual QMenu* menu(const QString& name) const = 0;
    // The task timer (tmrTask).
    virtual QTimer* tmrTask() const = 0;
};
