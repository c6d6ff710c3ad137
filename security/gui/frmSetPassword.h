#pragma once
// Setting or changing a user's password.

#include <QDialog>
#include <memory>

class clsUser;

namespace Ui {
class frmSetPassword;
}

class frmSetPassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmSetPassword(QWidget* parent = nullptr);
    ~frmSetPassword() override;

    // Shows the dialog modally for user; a successful OK stores the new digest in the record
    // and in its row.
    void displayPasswordForm(clsUser& user);

private:
    void btnOK_Click();
    // Shows a refusal and keeps the focus in the offending box.
    void refuse(const QString& text, bool withCancel, QWidget* box);

    std::unique_ptr<Ui::frmSetPassword> m_ui;
    clsUser* usrTarget = nullptr;
};
