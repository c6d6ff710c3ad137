/*
 * Runs a modal dialog that sets or changes one user's password and stores its MD5 digest.
 * displayPasswordForm clears the three boxes, keeps a pointer to the user record and enables the
 * old-password box only when the user already has a digest, then runs the dialog. On OK the checks
 * run in order: old password, then retype, then the password rules. Each refusal leaves the dialog
 * open, and only when all of them pass are the record and its row given the new digest.
 */
#include "security/gui/frmSetPassword.h"

#include "errors/guarded_slots.h"
#include "platform/platform.h"
#include "records/clsUser.h"
#include "security/clsMD5.h"
#include "security/gui/passwordBoxes.h"
#include "security/password_rules.h"
#include "ui_frmSetPassword.h"

#include <QPalette>

frmSetPassword::frmSetPassword(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::frmSetPassword)
{
    m_ui->setupUi(this);
    securityCode::showPasswordsAsStars(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connectGuarded(m_ui->btnOK, &QPushButton::clicked, this, QStringLiteral("frmSetPassword"),
                   QStringLiteral("btnOK_Click"), [this] { btnOK_Click(); });
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

frmSetPassword::~frmSetPassword() = default;

void frmSetPassword::displayPasswordForm(clsUser& user)
{
    m_ui->txtOldPassword->clear();
    m_ui->txtNewPassword->clear();
    m_ui->txtRetype->clear();
    // The caller's record must stay alive while exec runs, because btnOK_Click reads and writes it
    // through this pointer.
    usrTarget = &user;
    QPalette palette = m_ui->txtOldPassword->palette();
    // A user without a digest has no old password to prove, so the box is greyed out, and
    // btnOK_Click skips the old-password check because it tests isEnabled.
    if (!user.strMD5.isEmpty()) {
        m_ui->txtOldPassword->setEnabled(true);
        palette.setColor(QPalette::Base, Qt::white);
        setWindowTitle(QStringLiteral("Change Old Password"));
        m_ui->txtOldPassword->setFocus();
    } else {
        m_ui->txtOldPassword->setEnabled(false);
        palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::Window));
        setWindowTitle(QStringLiteral("Enter New Password"));
        m_ui->txtNewPassword->setFocus();
    }
    m_ui->txtOldPassword->setPalette(palette);
    exec();
}

void frmSetPassword::refuse(const QString& text, bool withCancel, QWidget* box)
{
    platform::messageBox(text, withCancel ? platform::Buttons::OkCancel : platform::Buttons::Ok,
                         platform::Icon::None, QStringLiteral("Password Error"));
    box->setFocus();
}

void frmSetPassword::btnOK_Click()
{
    const clsMD5 md5;
    if (m_ui->txtOldPassword->isEnabled() &&
        md5.MD5(m_ui->txtOldPassword->text()) != usrTarget->strMD5) {
        refuse(QStringLiteral("Type in your old password correctly"), false, m_ui->txtOldPassword);
        return;
    }
    if (m_ui->txtNewPassword->text() != m_ui->txtRetype->text()) {
        refuse(QStringLiteral("Passwords do not match"), false, m_ui->txtRetype);
        return;
    }
    // Code 1, a valid password, reaches default and goes on to the save.
    switch (securityCode::validatePassword(m_ui->txtNewPassword->text())) {
    case 2:
        refuse(QStringLiteral("The new password is too short, password must be between 3-10 "
                              "characters"),
               true, m_ui->txtNewPassword);
        return;
    case 3:
        refuse(QStringLiteral("The new password is too long, password must be between 3-10 "
                              "characters"),
               true, m_ui->txtNewPassword);
        return;
    case 4:
        refuse(QStringLiteral("The password contains invalid characters, valid characters are "
                              "1-9, A-Z, and a-z"),
               true, m_ui->txtNewPassword);
        return;
    default:
        break;
    }
    // The record keeps its old digest unless the row took the new one.
    const QString oldDigest = usrTarget->strMD5;
    usrTarget->strMD5 = md5.MD5(m_ui->txtNewPassword->text());
    // If editUser throws, the record's digest is put back and the failure is passed on, so the
    // record never holds a digest its row lacks. accept is not reached and the dialog stays open.
    try {
        usrTarget->editUser(usrTarget->lngUserID);
    } catch (...) {
        usrTarget->strMD5 = oldDigest;
        throw;
    }
    accept();
}
