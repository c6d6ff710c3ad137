#pragma once
// The login screen: pick a user, give the password, and the user is logged in at this desk.

#include "records/clsUser.h"

#include <QDialog>
#include <memory>

class MainFrame;
class QTreeWidgetItem;

namespace Ui {
class frmLogin;
}

class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(MainFrame& main);
    ~frmLogin() override;

    // The user last picked in the list.
    const clsUser& pickedUser() const { return usrLogin; }

private:
    void Form_Load();
    void lvwUsers_Click();
    void lvwUsers_DblClick();
    void doLogin();

    std::unique_ptr<Ui::frmLogin> m_ui;
    MainFrame& m_main;
    clsUser usrLogin;
};
