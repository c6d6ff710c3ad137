#pragma once
// The user maintenance screen: every user in a list on the left, the user being edited on the
// right, with their security level and password. It edits the program's usrEdit and keeps the
// last loaded or saved state in usrSaved; the shared edit mode says whether it is idle, adding
// or editing.

#include "records/clsUser.h"

#include <QWidget>
#include <memory>

class BoxChecks;
class ListColumns;
class MainFrame;
class QKeyEvent;
class QLineEdit;

namespace Ui {
class frmUserMaintenance;
}

class frmUserMaintenance : public QWidget
{
    Q_OBJECT

public:
    explicit frmUserMaintenance(MainFrame& main, QWidget* parent = nullptr);
    ~frmUserMaintenance() override;

    // Puts the screen into adding mode with an empty user (New, the pop-up's "&Add User").
    void addUser();
    // Deletes the selected user and all their time entries after the checks and asking
    // (Delete, the pop-up's "&Delete User").
    void deleteUser();
    // Starts a new user with the level and password of the user on the screen (the pop-up's
    // "&Copy User").
    void copyUser();

protected:
    // Enter in any control that does not use it itself presses the default button, OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void lvwUsers_ItemClick();
    void btnOK_Click();
    void btnCancel_Click();
    void btnSetPassword_Click();
    void textChanged(QLineEdit* box);
    bool textCheck(QLineEdit* box);
    void display(clsUser& user);
    void refillList();
    void backToIdle();
    void setMode(qint16 mode);
    void connectHandlers(MainFrame& main);

    std::unique_ptr<Ui::frmUserMaintenance> ui;
    MainFrame& m_main;
    BoxChecks* m_checks = nullptr;
    ListColumns* m_columns = nullptr;
    // The user whose row the details show in editing mode: the item selected before a load
    // that failed is selected again.
    QString m_shownKey;
};

namespace userMaintenanceCode {

// Switch the names, the abbreviation and the security level off or on; the buttons stay
// enabled.
void disableUserDisplay(frmUserMaintenance* screen);
void enableUserDisplay(frmUserMaintenance* screen);

} // namespace userMaintenanceCode
