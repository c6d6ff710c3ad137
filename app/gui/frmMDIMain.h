#pragma once
// The program's main window: menus, the toolbar, and a work area that holds at most one screen
// at a time. doNavigation switches between the screens.

#include "platform/gui/main_frame.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QTimer;

namespace Ui {
class frmMDIMain;
}

class frmMDIMain
    : public QMainWindow
    , public MainFrame
{
    Q_OBJECT

public:
    explicit frmMDIMain(QWidget* parent = nullptr);
    ~frmMDIMain() override;

    // Load: sets the menus and toolbar for the current user and restores the placement kept in
    // the settings file. Start-up calls it before showing the window.
    void Form_Load();

    // Closes whatever screen is open and opens the one of the key ("Login",
    // "projectMaintenance", "userMaintenance", "timeSheet", "reporting", "Options"; compared
    // exactly). Does nothing for any other key, while the database is closed, or when the key
    // has no screen yet.
    void doNavigation(const QString& strKey);

    // Enables the toolbar buttons and menu items for the logged-in user (see shell::Hooks).
    void enableToolBar();

    QWidget* frameWindow() override { return this; }
    QAction* toolButton(const QString& key) const override;
    // The open screen of a navigation key; nullptr when it is not open.
    QWidget* openedScreen(const QString& key) const;
    QMdiArea* workspace() const;
    QTimer* tmrTask() const override;
    QAction* menuItem(const QString& name) const override;
    QMenu* menu(const QString& name) const override;

    // The placement in units of 1/1440 inch ("Left", "Top", "Height", "Width") or the window
    // state ("WindowState": 0 normal, 1 minimised, 2 maximised), as decimal text.
    QString placementValue(const QString& key) const;

protected:
    // Unload: saves the placement and ends the program.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void tlbMain_ButtonClick(QAction* button);

private:
    void restorePlacement();
    void closeScreens();
    void showScreen(const QString& key, QWidget* opened);
    void mnuPassword_Click();
    void mnuContents_Click();
    void mnuAbout_Click();

    std::unique_ptr<Ui::frmMDIMain> ui;
    QTimer* m_tmrTask = nullptr;
    QHash<QString, QPointer<QWidget>> m_screens;
};
