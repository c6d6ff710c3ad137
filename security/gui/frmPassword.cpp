/*
 * Runs a modal password prompt that compares the MD5 digest of the typed text with a digest the
 * caller supplies. showPasswordLogin stores that digest and runs the dialog; the OK handler sets
 * the result flag only on a match, and Exit rejects with the flag left false.
 */
#include "security/gui/frmPassword.h"

#include "errors/guarded_slots.h"
#include "platform/platform.h"
#include "security/clsMD5.h"
#include "security/gui/passwordBoxes.h"
#include "security/securityCode.h"
#include "ui_frmPassword.h"

frmPassword::frmPassword(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::frmPassword)
{
    m_ui->setupUi(this);
    securityCode::showPasswordsAsStars(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connectGuarded(m_ui->btnOK, &QPushButton::clicked, this, QStringLiteral("frmPassword"),
                   QStringLiteral("btnOK_Click"), [this] { btnOK_Click(); });
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

frmPassword::~frmPassword() = default;

bool frmPassword::showPasswordLogin(const QString& storedDigest)
{
    strStoredDigest = storedDigest;
    // The flag is reset on every call, so a dialog reused for a second login does not carry over
    // an earlier success.
    blnPasswordOK = false;
    m_ui->txtPassword->clear();
    m_ui->txtPassword->setFocus();
    exec();
    return blnPasswordOK;
}

void frmPassword::btnOK_Click()
{
    const clsMD5 md5;
    // No password the rules allow is empty: a row holding the empty text's digest (written by an
    // older version whose default password could not be read) must not let anyone in.
    const QString typed = m_ui->txtPassword->text();
    if (!typed.isEmpty() && md5.MD5(typed) == strStoredDigest) {
        const QString defaultPassword = securityCode::defaultPassword();
        // A matching password that is the default one still logs the user in, after a warning.
        if (strStoredDigest == md5.MD5(defaultPassword))
            platform::messageBox(QStringLiteral("This user has the default password of %1 , change "
                                                "it at the first opportunity")
                                     .arg(defaultPassword),
                                 platform::Buttons::Ok, platform::Icon::None);
        blnPasswordOK = true;
    } else {
        platform::messageBox(QStringLiteral("Incorrect Password"), platform::Buttons::Ok,
                             platform::Icon::None, QStringLiteral("Incorrect Password"));
    }
    // The dialog is accepted even after a wrong password; the caller's answer is blnPasswordOK,
    // not the dialog result.
    accept();
}
