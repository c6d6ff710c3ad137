/*
 * Runs the user maintenance screen. The constructor wires the list, buttons, main-frame menu items
 * and name boxes through connectGuarded, so an exception in any handler is reported under its
 * procedure name. Actions that leave the box being typed in pass m_checks->gate() first. State is
 * shared through state(): usrEdit holds the edits, usrSaved the last loaded copy that Cancel
 * restores, and intEditMode records Idle, Adding or Editing. A list click loads a user into
 * Editing, New and Copy enter Adding, and OK saves and then returns everything to Idle with a
 * refilled list.
 */
#include "maintenance/gui/frmUserMaintenance.h"

#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "help/gui/html_help.h"
#include "maintenance/boxRules.h"
#include "maintenance/gui/boxChecks.h"
#include "maintenance/gui/listScreen.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/cascadeDeletes.h"
#include "records/gui/listFillers.h"
#include "records/program_state.h"
#include "security/gui/frmSetPassword.h"
#include "security/securityCode.h"
#include "ui_frmUserMaintenance.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>

using namespace userMaintenanceCode;

namespace {

const QString Module = QStringLiteral("frmUserMaintenance");

// Values kept in the shared intEditMode; btnOK_Click saves only in Adding or Editing, and in Idle
// it just returns to idle.
enum : qint16 { Idle = 0, Adding = 1, Editing = 2 };

} // namespace

frmUserMaintenance::frmUserMaintenance(MainFrame& main, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::frmUserMaintenance>())
    , m_main(main)
{
    ui->setupUi(this);
    // m_columns takes the list's header clicks and is reapplied after every refill.
    m_columns = new ListColumns(ui->lvwUsers, {0.55, 0.35});
    // m_checks holds the validator registered for each box; gate() fails while the box being
    // edited is refused.
    m_checks = new BoxChecks(this, Module);
    // The record shows itself on the screen opened last. Screens are released some time after
    // they close, when the next one may be open already: a closed screen shows nothing.
    clsUser::setDisplayHandler([screen = QPointer<frmUserMaintenance>(this)](clsUser& user) {
        if (screen)
            screen->display(user);
    });
    // The display handler is registered before Form_Load, so the blank record shown there reaches
    // this screen.
    connectHandlers(main);
    Form_Load();
}

frmUserMaintenance::~frmUserMaintenance() = default;

void frmUserMaintenance::connectHandlers(MainFrame& main)
{
    // Each handler is connected with this screen as context and Module as the reporting source.
    const auto on = [this](auto* sender, auto signal, const QString& procedure, auto handler) {
        connectGuarded(sender, signal, this, Module, procedure, handler);
    };
    // A click or the arrow keys select a user.
    on(ui->lvwUsers, &QTreeWidget::itemSelectionChanged, QStringLiteral("lvwUsers_ItemClick"),
       [this] { lvwUsers_ItemClick(); });
    on(ui->lvwUsers->header(), &QHeaderView::sectionClicked, QStringLiteral("lvwUsers_ColumnClick"),
       [this](int column) { m_columns->columnClick(column); });
    // The pop-up comes from the main frame's menus and opens where the list was right-clicked.
    on(ui->lvwUsers, &QWidget::customContextMenuRequested, QStringLiteral("lvwUsers_MouseDown"),
       [this, &main](const QPoint& at) {
           maintenanceScreens::showPopup(main.menu(QStringLiteral("mnuUserMaintenancePopup")),
                                         ui->lvwUsers, at);
       });
    // Wraps an action so it runs only when the box being edited passes its check; a refused box
    // leaves the action undone.
    const auto gated = [this](void (frmUserMaintenance::*action)()) {
        return [this, action] {
            if (m_checks->gate())
                (this->*action)();
        };
    };
    on(ui->btnNew, &QPushButton::clicked, QStringLiteral("btnNew_Click"),
       gated(&frmUserMaintenance::addUser));
    on(ui->btnDelete, &QPushButton::clicked, QStringLiteral("btnDelete_Click"),
       gated(&frmUserMaintenance::deleteUser));
    // OK gates itself inside btnOK_Click, and Cancel drops the pending check instead of passing
    // it.
    on(ui->btnOK, &QPushButton::clicked, QStringLiteral("btnOK_Click"), [this] { btnOK_Click(); });
    on(ui->btnCancel, &QPushButton::clicked, QStringLiteral("btnCancel_Click"),
       [this] { btnCancel_Click(); });
    on(ui->btnSetPassword, &QPushButton::clicked, QStringLiteral("btnSetPassword_Click"),
       gated(&frmUserMaintenance::btnSetPassword_Click));
    on(ui->btnHelp, &QPushButton::clicked, QStringLiteral("btnHelp_Click"),
       [this] { globalCode::LaunchHTMLHelp(globalCode::helpFile(), this, 4000); });
    on(ui->btnExit, &QPushButton::clicked, QStringLiteral("btnExit_Click"),
       [this] { maintenanceScreens::closeScreen(this); });
    // A menu item is connected only when the main frame has it.
    if (QAction* item = main.menuItem(QStringLiteral("mnuAddUser")))
        on(item, &QAction::triggered, QStringLiteral("mnuAddUser_Click"),
           gated(&frmUserMaintenance::addUser));
    if (QAction* item = main.menuItem(QStringLiteral("mnuDeleteUser")))
        on(item, &QAction::triggered, QStringLiteral("mnuDeleteUser_Click"),
           gated(&frmUserMaintenance::deleteUser));
    if (QAction* item = main.menuItem(QStringLiteral("mnuCopyUser")))
        on(item, &QAction::triggered, QStringLiteral("mnuCopyUser_Click"),
           gated(&frmUserMaintenance::copyUser));

    // Index 0 stores level 1, index 1 level 2; no selection (-1) stores 0.
    on(ui->cboSecurityLevel, &QComboBox::currentIndexChanged,
       QStringLiteral("cboSecurityLevel_Click"),
       [this](int index) { state().usrEdit.bytSecurityLevel = quint8(index < 0 ? 0 : index + 1); });
    // textChanged stores accepted text in usrEdit as it is typed, and textCheck refuses the box
    // when it is left.
    for (QLineEdit* box : {ui->txtFirstName, ui->txtLastName, ui->txtAbbreviation}) {
        on(box, &QLineEdit::textChanged, box->objectName() + QStringLiteral("_Change"),
           [this, box] { textChanged(box); });
        m_checks->add(box, box->objectName() + QStringLiteral("_Validate"),
                      [this, box] { return textCheck(box); });
    }
}

void frmUserMaintenance::keyPressEvent(QKeyEvent* event)
{
    // Return or the keypad's Enter with no other modifier; Shift+Enter and the like go to the base
    // handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ui->btnOK->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Failures are reported through errorForm and do not escape the constructor.
void frmUserMaintenance::Form_Load()
{
    try {
        ProgramState& s = state();
        refillList();
        s.usrEdit.clear();
        s.usrSaved.clear();
        s.usrEdit.Display();
        disableUserDisplay(this);
        setMode(Idle);
    } catch (...) {
        errorForm(Module, QStringLiteral("Form_Load"));
    }
}

void frmUserMaintenance::setMode(qint16 mode)
{
    state().intEditMode = mode;
}

void frmUserMaintenance::refillList()
{
    {
        // With signals blocked, rebuilding the rows does not fire itemSelectionChanged and load a
        // user.
        const QSignalBlocker quiet(ui->lvwUsers);
        globalCode::fillUserListView(ui->lvwUsers);
        m_columns->reapply();
    }
    // The rows are rebuilt, so no shown row is kept.
    m_shownKey.clear();
}

void frmUserMaintenance::lvwUsers_ItemClick()
{
    QTreeWidgetItem* item = maintenanceScreens::selectedItem(ui->lvwUsers);
    // Nothing happens when no row is selected.
    if (!item || globalCode::checkSelected(ui->lvwUsers) == -1)
        return;
    if (!m_checks->gate()) {
        // The box being typed in must be corrected first: the list stays as it was.
        maintenanceScreens::selectQuietly(ui->lvwUsers, m_shownKey);
        return;
    }
    ProgramState& s = state();
    const QString key = globalCode::itemKey(item);
    // The row is read before anything on the screen changes: when it cannot be read, the list
    // and the details stay as they were.
    clsUser loaded;
    // The row is loaded into a separate record, so usrEdit is untouched when loadUser throws; the
    // exception is rethrown to the guarded handler after the old row is selected again.
    s.usrEdit.copyUser(loaded);
    try {
        loaded.loadUser(globalCode::getIDFromKey(key));
    } catch (...) {
        maintenanceScreens::selectQuietly(ui->lvwUsers, m_shownKey);
        throw;
    }
    enableUserDisplay(this);
    setMode(Editing);
    m_shownKey = key;
    loaded.copyUser(s.usrEdit);
    s.usrEdit.Display();
    // usrSaved is taken after the load, so Cancel returns to the user as read.
    s.usrEdit.copyUser(s.usrSaved);
}

void frmUserMaintenance::addUser()
{
    ProgramState& s = state();
    setMode(Adding);
    // Both copies are emptied, so Cancel while adding returns to the empty user.
    s.usrEdit.clear();
    s.usrSaved.clear();
    s.usrEdit.Display();
    enableUserDisplay(this);
}

void frmUserMaintenance::copyUser()
{
    ProgramState& s = state();
    clsUser copy;
    // The copy is taken before addUser clears usrEdit; only the names and abbreviation are then
    // blanked, so the level, password and other fields carry over.
    s.usrEdit.copyUser(copy);
    addUser();
    copy.strFirstName = QStringLiteral("");
    copy.strLastName = QStringLiteral("");
    copy.strAbbreviation = QStringLiteral("");
    // The new user has no row yet: a password set before OK must not be written over the row
    // of the user copied.
    copy.lngUserID = 0;
    copy.Display();
    copy.copyUser(s.usrEdit);
}

void frmUserMaintenance::btnOK_Click()
{
    if (!m_checks->gate())
        return;
    ProgramState& s = state();
    // A new user needs all three text fields; otherwise the message shows and the screen stays in
    // adding mode.
    if (s.intEditMode == Adding) {
        clsUser& u = s.usrEdit;
        if (u.strAbbreviation.isEmpty() || u.strLastName.isEmpty() || u.strFirstName.isEmpty()) {
            platform::messageBox(
                QStringLiteral("Not all fields filled in correctly, return and correct."),
                platform::Buttons::Ok);
            return;
        }
        u.addUser();
    } else if (s.intEditMode == Editing) {
        QTreeWidgetItem* item = maintenanceScreens::selectedItem(ui->lvwUsers);
        // The selected row gives the ID, or else the row last loaded in m_shownKey.
        s.usrEdit.editUser(globalCode::getIDFromKey(item ? globalCode::itemKey(item) : m_shownKey));
    }
    backToIdle();
}

void frmUserMaintenance::backToIdle()
{
    ProgramState& s = state();
    refillList();
    s.usrEdit.clear();
    s.usrSaved.clear();
    s.usrEdit.Display();
    disableUserDisplay(this);
    setMode(Idle);
}

// The mode is left as it is: the edits go back to the last loaded or empty state.
void frmUserMaintenance::btnCancel_Click()
{
    ProgramState& s = state();
    // Without this, a refused box would keep blocking the next gated action.
    m_checks->forgetPending();
    s.usrSaved.copyUser(s.usrEdit);
    s.usrEdit.Display();
}

void frmUserMaintenance::btnSetPassword_Click()
{
    ProgramState& s = state();
    // The dialog works on usrEdit while it is open.
    frmSetPassword dialog(m_main.frameWindow());
    dialog.displayPasswordForm(s.usrEdit);
    // The logged-in user's own password set here is the one they now log in with.
    if (s.usrEdit.lngUserID > 0 && s.usrEdit.lngUserID == s.usrCurrent.lngUserID &&
        s.usrSaved.strMD5 == s.usrEdit.strMD5)
        s.usrCurrent.strMD5 = s.usrEdit.strMD5;
}

void frmUserMaintenance::deleteUser()
{
    QTreeWidgetItem* item = maintenanceScreens::selectedItem(ui->lvwUsers);
    if (!item || globalCode::checkSelected(ui->lvwUsers) == -1)
        return;
    const qint32 id = globalCode::getIDFromKey(globalCode::itemKey(item));
    // The logged-in user and anyone the security code finds logged in are refused before the
    // confirmation is asked.
    if (id == state().usrCurrent.lngUserID) {
        platform::messageBox(QStringLiteral("You cannot delete the user you are logged in as"),
                             platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("Deletion Error"));
        return;
    }
    if (securityCode::userLoggedIn(id)) {
        platform::messageBox(QStringLiteral("You cannot delete this user as they appear to be "
                                            "logged in to Tallyroll Lite"),
                             platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("Deletion Error"));
        return;
    }
    const platform::Answer answer = platform::messageBox(
        QStringLiteral("Warning: all times associated with this user will also be "
                       "deleted\n\nAre you sure you wish to continue?"),
        platform::Buttons::YesNo, platform::Icon::Warning, QStringLiteral("Deletion Warning"));
    if (answer != platform::Answer::Yes)
        return;
    // The user's time entries go with them; the list is then refilled without that row.
    timesheetCode::deleteUserAndTimes(id);
    backToIdle();
}

void frmUserMaintenance::textChanged(QLineEdit* box)
{
    clsUser& u = state().usrEdit;
    const QString text = box->text();
    // Text a rule does not store stays in the box while usrEdit keeps its previous value;
    // textCheck reports it when the box is left.
    if (box == ui->txtFirstName) {
        if (storesFirstName(text))
            u.strFirstName = text;
    } else if (box == ui->txtLastName) {
        if (storesLastName(text))
            u.strLastName = text;
    } else if (storesAbbreviation(text)) {
        u.strAbbreviation = text;
    }
}

bool frmUserMaintenance::textCheck(QLineEdit* box)
{
    const QString text = box->text();
    const QString refusal = box == ui->txtFirstName  ? firstNameRefusal(text)
                            : box == ui->txtLastName ? lastNameRefusal(text)
                                                     : abbreviationRefusal(text);
    // An empty refusal means the text is accepted.
    if (refusal.isEmpty())
        return true;
    platform::messageBox(refusal, platform::Buttons::Ok);
    return false;
}

void frmUserMaintenance::display(clsUser& user)
{
    // Pending checks belong to the old values and are dropped before the boxes are overwritten;
    // setText then stores the new texts through textChanged.
    m_checks->forgetPending();
    const int level = user.bytSecurityLevel;
    ui->txtFirstName->setText(user.strFirstName);
    ui->txtLastName->setText(user.strLastName);
    ui->txtAbbreviation->setText(user.strAbbreviation);
    // The entry shows the record's level; it is no choice of the operator's.
    const QSignalBlocker quiet(ui->cboSecurityLevel);
    // Level 3 selects index 2; level 0 or a level above the entry count leaves the box without a
    // selection.
    ui->cboSecurityLevel->setCurrentIndex(
        level >= 1 && level <= ui->cboSecurityLevel->count() ? level - 1 : -1);
}

namespace userMaintenanceCode {
namespace {

// Controls are found by object name, and a name with no child is skipped.
QList<QWidget*> editControls(frmUserMaintenance* screen)
{
    QList<QWidget*> controls;
    for (const char* name : {"txtFirstName", "txtLastName", "txtAbbreviation", "cboSecurityLevel"})
        if (auto* control = screen->findChild<QWidget*>(QString::fromLatin1(name)))
            controls << control;
    return controls;
}

} // namespace

void disableUserDisplay(frmUserMaintenance* screen)
{
    for (QWidget* control : editControls(screen))
        control->setEnabled(false);
}

void enableUserDisplay(frmUserMaintenance* screen)
{
    for (QWidget* control : editControls(screen))
        control->setEnabled(true);
}

} // namespace userMaintenanceCode
