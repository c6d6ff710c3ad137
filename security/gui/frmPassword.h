#pragma once
// The password prompt of the login.

#include <QDialog>
#include <memory>

namespace Ui {
class frmPassword;
}

class frmPassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmPassword(QWidget* parent = nullptr);
    ~frmPassword() override;

    // Shows the prompt modally; true only when the password typed has the stored digest.
    bool showPasswordLogin(const QString& storedDigest);

private:
    void btnOK_Click();

    std::unique_ptr<Ui::frmPassword> m_ui;
    QString strStoredDigest;
    bool blnPasswordOK = false;
};
