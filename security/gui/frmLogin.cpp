/*
 * Login dialog. When it opens, it logs out whoever was logged in, fills the user list and puts the
 * main window into its logged-out state. Picking a user loads that user into usrLogin. Login or a
 * double click hides the dialog and asks for the password, then records the user as logged in,
 * copies them into the program state's current user and enables the toolbar for their level. If
 * that last step fails, the login is undone in memory and the logged-out window is shown again.
 */
#include "security/gui/frmLogin.h"

#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/gui/listFillers.h"
#include "records/program_state.h"
#include "security/gui/enableToolBar.h"
#include "security/gui/frmPassword.h"
#include "security/securityCode.h"
#include "store/commands.h"
#include "ui_frmLogin.h"

#include <QAction>

namespace {

// The main window as nobody logged in sees it.
void showLoggedOut(MainFrame& main)
{
    securityCode::enableToolBar(main);
    if (QAction* password = main.menuItem(QStringLiteral("mnuPassword")))
        password->setEnabled(false);
    main.frameWindow()->setWindowTitle(platform::productName());
}

} // namespace

frmLogin::frmLogin(MainFrame& main)
    : QDialog(main.frameWindow())
    , m_ui(new Ui::frmLogin)
    , m_main(main)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The name column takes the spare width instead of the last column.
    m_ui->lvwUsers->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_ui->lvwUsers->header()->setStretchLastSection(false);
    // A click or the arrow keys pick a user.
    const QString module = QStringLiteral("frmLogin");
    connectGuarded(m_ui->lvwUsers, &QTreeWidget::itemSelectionChanged, this, module,
                   QStringLiteral("lvwUsers_Click"), [this] { lvwUsers_Click(); });
    connectGuarded(m_ui->lvwUsers, &QTreeWidget::itemDoubleClicked, this, module,
                   QStringLiteral("lvwUsers_DblClick"), [this] { lvwUsers_DblClick(); });
    connectGuarded(m_ui->btnLogin, &QPushButton::clicked, this, module,
                   QStringLiteral("btnLogin_Click"), [this] { doLogin(); });
    // Exit only closes the dialog, so after Form_Load nobody is logged in.
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QWidget::close);
    Form_Load();
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load()
{
    try {
        // Cleared so that a user picked in an earlier showing is not logged in by a bare Login
        // click.
        usrLogin.clear();
        globalCode::fillUserListView(m_ui->lvwUsers);
        ProgramState& s = state();
        // The current user's logged-in row is removed before the clear, because the ID is gone
        // afterwards.
        if (s.usrCurrent.lngUserID > 0)
            securityCode::removeLoggedInUser(s.usrCurrent.lngUserID);
        s.usrCurrent.clear();
        showLoggedOut(m_main);
    } catch (...) {
        errorForm(QStringLiteral("frmLogin"), QStringLiteral("Form_Load"));
    }
}

void frmLogin::lvwUsers_Click()
{
    // Nothing is loaded when checkSelected returns -1, so usrLogin keeps its previous user.
    if (globalCode::checkSelected(m_ui->lvwUsers) == -1)
        return;
    const QTreeWidgetItem* item = m_ui->lvwUsers->selectedItems().value(0);
    if (!item)
        return;
    usrLogin.loadUser(globalCode::getIDFromKey(globalCode::itemKey(item)));
}

void frmLogin::lvwUsers_DblClick()
{
    // Loading first makes sure usrLogin holds the double-clicked user before the login starts.
    lvwUsers_Click();
    doLogin();
}

void frmLogin::doLogin()
{
    // With no user picked, Login just closes the dialog.
    if (usrLogin.lngUserID <= 0) {
        close();
        return;
    }
    hide();
    {
        // The prompt lives in this block so that it is destroyed before the login is recorded.
        frmPassword prompt(m_main.frameWindow());
        if (!prompt.showPasswordLogin(usrLogin.strMD5)) {
            // Back to the list, with the same user picked; the main window stays usable.
            setWindowModality(Qt::NonModal);
            show();
            return;
        }
    }

    // The login is all or nothing: when the database refuses any of it, nobody is logged in and
    // the error window tells why.
    try {
        ProgramState& s = state();
        s.commands.cmdLoggedInUser.setParameter(0, usrLogin.lngUserID);
        Recordset rs = globalCode::getRecordset(s.commands.cmdLoggedInUser);
        // A row here means the database already holds a login for this user.
        if (!rs.eof()) {
            const QString question =
                usrLogin.strFirstName + QLatin1Char(' ') + usrLogin.strLastName +
                QStringLiteral(" is already logged into Tallyroll Tovrik\nAre you restarting after "
                               "an abnormal exit from Tallyroll Lite?");
            if (platform::messageBox(question, platform::Buttons::YesNo, platform::Icon::Question,
                                     QStringLiteral("Tallyroll Tovrik")) == platform::Answer::No) {
                usrLogin.clear();
                rs.close();
                close();
                return;
            }
            // On Yes, the old row is deleted before a new one is added below.
            securityCode::deleteLoginRow(rs);
        }
        rs.close();

        // The row first: the user counts as logged in only once it is written.
        securityCode::addLoggedInUser(usrLogin.lngUserID);
        usrLogin.copyUser(s.usrCurrent);
        m_main.frameWindow()->setWindowTitle(
            QStringLiteral("Tallyroll Lite (Logged in User: %1 %2 %3)")
                .arg(s.usrCurrent.strFirstName, s.usrCurrent.strLastName,
                     s.usrCurrent.strAbbreviation));
        if (QAction* password = m_main.menuItem(QStringLiteral("mnuPassword")))
            password->setEnabled(true);
        securityCode::enableToolBar(m_main);
    } catch (...) {
        // The current user is cleared before showLoggedOut so that enableToolBar works from the
        // cleared user.
        state().usrCurrent.clear();
        showLoggedOut(m_main);
        close();
        errorForm(QStringLiteral("frmLogin"), QStringLiteral("doLogin"));
        return;
    }
    close();
}
