/*
 * Builds the main window and routes every way of opening a screen through doNavigation. The
 * constructor tags each toolbar action with a navigation key and connects the menus and toolbar
 * through connectGuarded. It also sizes and centres the window, and makes it the one source of
 * placement values for the settings file through a file-level pointer. doNavigation checks the
 * key, the open database and the user's level, closes every open screen and asks the registered
 * factory for a new one. showScreen keeps that screen in m_screens and shows it as a maximised
 * child, a modal login or a separate window. Closing the main window saves the placement and ends
 * the program.
 */
#include "app/gui/frmMDIMain.h"

#include "app/gui/shell.h"
#include "app/gui/startup.h"
#include "app/placement.h"
#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "help/gui/frmAbout.h"
#include "help/gui/html_help.h"
#include "platform/gui/resources.h"
#include "records/program_state.h"
#include "security/access_rights.h"
#include "settings/iniCode.h"
#include "ui_frmMDIMain.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {

const QString Module = QStringLiteral("frmMDIMain");
// The settings file section that restorePlacement reads the placement and window state from.
const QString UserSettings = QStringLiteral("UserSettings");

// The designed size of the main window, in 1/1440 inch.
constexpr int InitialWidth = 9540;
// 9540 by 6030 units are 6.625 by 4.1875 inches, roughly 636 by 402 pixels at 96 dpi.
constexpr int InitialHeight = 6030;

// The window that answers the settings file's questions about the current placement.
frmMDIMain* placementOwner = nullptr;

// The four work-area screens. showScreen makes these maximised children and every other key a
// separate window. Keys are compared case-sensitively, so "timesheet" does not match.
bool isMaximisedChild(const QString& key)
{
    return key == QLatin1String("projectMaintenance") || key == QLatin1String("userMaintenance") ||
           key == QLatin1String("timeSheet") || key == QLatin1String("reporting");
}

} // namespace

frmMDIMain::frmMDIMain(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::frmMDIMain>())
{
    gui::initResources();
    ui->setupUi(this);
    // The work area is painted with the palette's dark brush, which is all that shows while no
    // screen is open.
    ui->workspace->setBackground(palette().brush(QPalette::Dark));

    // Each toolbar button carries its navigation key and can be reached with the Tab key.
    const QList<QAction*> buttons = ui->tlbMain->actions();
    // Actions and keys are paired by position: the first toolbar action gets the first key. When
    // the lists differ in length, the extra actions get no key and the extra keys no button.
    for (int i = 0; i < buttons.size() && i < navigationKeys().size(); ++i) {
        // The key in the action's data is what tlbMain_ButtonClick navigates to and what
        // toolButton looks up.
        buttons[i]->setData(navigationKeys().at(i));
        if (auto* button = qobject_cast<QToolButton*>(ui->tlbMain->widgetForAction(buttons[i])))
            button->setFocusPolicy(Qt::TabFocus);
    }
    // One connection serves the whole toolbar. The triggered action tells which button it was.
    connectGuarded(ui->tlbMain, &QToolBar::actionTriggered, this, Module,
                   QStringLiteral("tlbMain_ButtonClick"),
                   [this](QAction* button) { tlbMain_ButtonClick(button); });

    // A menu item's handler name is its object name plus "_Click", for example
    // "mnuTimesheet_Click". The key is captured by value, so each item keeps its own.
    const auto navigateTo = [this](QAction* item, const QString& key) {
        connectGuarded(item, &QAction::triggered, this, Module,
                       item->objectName() + QStringLiteral("_Click"),
                       [this, key] { doNavigation(key); });
    };
    navigateTo(ui->mnuProjectMaintenance, QStringLiteral("projectMaintenance"));
    navigateTo(ui->mnuUserMaintenance, QStringLiteral("userMaintenance"));
    navigateTo(ui->mnuTimesheet, QStringLiteral("timeSheet"));
    navigateTo(ui->mnuReporting, QStringLiteral("reporting"));
    navigateTo(ui->mnuLogin, QStringLiteral("Login"));
    connectGuarded(ui->mnuPassword, &QAction::triggered, this, Module,
                   QStringLiteral("mnuPassword_Click"), [this] { mnuPassword_Click(); });
    connectGuarded(ui->mnuContents, &QAction::triggered, this, Module,
                   QStringLiteral("mnuContents_Click"), [this] { mnuContents_Click(); });
    connectGuarded(ui->mnuAbout, &QAction::triggered, this, Module,
                   QStringLiteral("mnuAbout_Click"), [this] { mnuAbout_Click(); });

    // The task timer: disabled until a task is timed.
    m_tmrTask = new QTimer(this);
    m_tmrTask->setObjectName(QStringLiteral("tmrTask"));
    // 60000 ms is one tick a minute once the timer is started. Nothing here starts it.
    m_tmrTask->setInterval(60000);

    // The designed size, centred on the screen.
    const QScreen* screen = this->screen();
    // Without a screen, 96 dpi is assumed and the window keeps its origin instead of being
    // centred.
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    QRect initial(0, 0, placement::toPixels(InitialWidth, dpiX),
                  placement::toPixels(InitialHeight, dpiY));
    if (screen)
        initial.moveCenter(screen->availableGeometry().center());
    setGeometry(initial);

    // The most recently constructed main window answers. The destructor clears the provider only
    // while it is still the owner, so destroying an older window does not cut off a newer one.
    placementOwner = this;
    // The lambda goes through placementOwner instead of capturing this. Once the owner is gone it
    // yields an empty string and never touches a destroyed window.
    iniCode::setPlacementProvider([](const QString& key) {
        return placementOwner ? placementOwner->placementValue(key) : QString();
    });
}

frmMDIMain::~frmMDIMain()
{
    if (placementOwner == this) {
        placementOwner = nullptr;
        iniCode::setPlacementProvider({});
    }
}

// Any exception is reported through errorForm under "Form_Load" and goes no further, so start-up
// can still show the window. The password item starts disabled; only the enableToolBar hook can
// enable it again.
void frmMDIMain::Form_Load()
{
    try {
        ui->mnuPassword->setEnabled(false);
        enableToolBar();
        restorePlacement();
    } catch (...) {
        errorForm(Module, QStringLiteral("Form_Load"));
    }
}

void frmMDIMain::restorePlacement()
{
    const QStringList keys{QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Height"),
                           QStringLiteral("Width")};
    // Each value is applied on its own, and the geometry is set after each. A missing or bad value
    // leaves just that edge or size as it was. Height and Width must be positive, while Left and
    // Top may be negative.
    for (const QString& key : keys) {
        // A value must fit in 16 bits, so at most 32767 units, about 22.75 inches.
        const std::optional<qint16> units =
            placement::parseValue(iniCode::readINIFile(UserSettings, key));
        if (!units)
            continue; // empty, not a whole number, or out of range: the placement stays
        const QScreen* screen = this->screen();
        const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
        const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
        QRect g = geometry();
        if (key == QLatin1String("Left"))
            g.moveLeft(placement::toPixels(*units, dpiX));
        else if (key == QLatin1String("Top"))
            g.moveTop(placement::toPixels(*units, dpiY));
        else if (key == QLatin1String("Height") && *units > 0)
            g.setHeight(placement::toPixels(*units, dpiY));
        else if (key == QLatin1String("Width") && *units > 0)
            g.setWidth(placement::toPixels(*units, dpiX));
        setGeometry(g);
    }
    // A placement on no screen (one since removed, or values from another desk) comes back.
    QList<QRect> screens;
    // Available geometries exclude task bars. ontoScreens gets the window and every screen's area,
    // whether or not a value was read.
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    setGeometry(placement::ontoScreens(geometry(), screens));
    const std::optional<placement::WindowState> windowState = placement::parseWindowState(
        iniCode::readINIFile(UserSettings, QStringLiteral("WindowState")));
    // A missing or unreadable state leaves the window as it is. The state is applied last, after
    // the geometry it returns to.
    if (!windowState)
        return;
    switch (*windowState) {
    case placement::WindowState::Normal:
        setWindowState(Qt::WindowNoState);
        break;
    case placement::WindowState::Minimised:
        setWindowState(Qt::WindowMinimized);
        break;
    case placement::WindowState::Maximised:
        setWindowState(Qt::WindowMaximized);
        break;
    }
}

QString frmMDIMain::placementValue(const QString& key) const
{
    const Qt::WindowStates states = windowState();
    if (key == QLatin1String("WindowState")) {
        if (states & Qt::WindowMinimized)
            return QString::number(int(placement::WindowState::Minimised));
        // Full screen is stored as maximised, since the stored state has only the three values.
        if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return QString::number(int(placement::WindowState::Maximised));
        return QString::number(int(placement::WindowState::Normal));
    }
    // A minimised or maximised window keeps the placement it returns to.
    QRect g = geometry();
    // normalGeometry is used only when it is valid. Otherwise the minimised or maximised window's
    // current geometry is written.
    if ((states & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        normalGeometry().isValid())
        g = normalGeometry();
    const QScreen* screen = this->screen();
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    // toUnits goes the other way from toPixels. For example, x = 96 pixels at 96 dpi is written as
    // 1440.
    if (key == QLatin1String("Left"))
        return QString::number(placement::toUnits(g.x(), dpiX));
    if (key == QLatin1String("Top"))
        return QString::number(placement::toUnits(g.y(), dpiY));
    if (key == QLatin1String("Height"))
        return QString::number(placement::toUnits(g.height(), dpiY));
    if (key == QLatin1String("Width"))
        return QString::number(placement::toUnits(g.width(), dpiX));
    // Any other key gives an empty string, which the settings file receives as the value.
    return QString();
}

// With no hook registered, the toolbar and menus keep the state they were built with; the password
// item stays disabled.
void frmMDIMain::enableToolBar()
{
    // Start-up registers the access rights before the main window opens.
    if (shell::hooks().enableToolBar)
        shell::hooks().enableToolBar(*this);
}

QAction* frmMDIMain::toolButton(const QString& key) const
{
    // A linear search. The first action whose data equals the key wins, and nullptr means no
    // button carries it.
    for (QAction* button : ui->tlbMain->actions())
        if (button->data().toString() == key)
            return button;
    return nullptr;
}

QWidget* frmMDIMain::openedScreen(const QString& key) const
{
    // The QPointer entries turn null when their screen is deleted, so a closed screen reads as
    // nullptr even before it is taken out of the hash.
    return m_screens.value(key);
}
QMdiArea* frmMDIMain::workspace() const
{
    return ui->workspace;
}
QTimer* frmMDIMain::tmrTask() const
{
    return m_tmrTask;
}

QAction* frmMDIMain::menuItem(const QString& name) const
{
    // findChild searches all descendants by object name, so the name must match exactly; nullptr
    // when none does.
    return findChild<QAction*>(name);
}

QMenu* frmMDIMain::menu(const QString& name) const
{
    return findChild<QMenu*>(name);
}

void frmMDIMain::tlbMain_ButtonClick(QAction* button)
{
    doNavigation(button->data().toString());
}

// All checks run before anything is closed, so a refused key leaves the current screen open. For
// example, a user whose level may not open "reporting" stops at mayOpen with the screen untouched.
void frmMDIMain::doNavigation(const QString& strKey)
{
    if (!navigationKeys().contains(strKey))
        return;
    // With the database closed nothing opens, not even Login.
    if (!state().cnnMain.isOpen())
        return;
    // The level of the logged-in user decides, whichever way the key arrives.
    if (!securityCode::mayOpen(state().usrCurrent.bytSecurityLevel, strKey))
        return;
    const shell::ScreenFactory factory = shell::screenFactory(strKey);
    if (!factory)
        return;
    // Every screen is closed before the factory runs. If the factory then returns nullptr, the
    // work area is left empty.
    closeScreens();
    if (QWidget* opened = factory(*this))
        showScreen(strKey, opened);
}

void frmMDIMain::closeScreens()
{
    // take removes each entry as it goes, so none of these keys remain in m_screens afterwards. An
    // entry whose screen is already gone is just dropped.
    static const QStringList order{QStringLiteral("projectMaintenance"),
                                   QStringLiteral("userMaintenance"),
                                   QStringLiteral("timeSheet"),
                                   QStringLiteral("reporting"),
                                   QStringLiteral("Options"),
                                   QStringLiteral("Login")};
    for (const QString& key : order) {
        const QPointer<QWidget> open = m_screens.take(key);
        if (!open)
            continue;
        // A work-area screen is closed through its subwindow, so the wrapper goes with it. Other
        // screens close themselves, and WA_DeleteOnClose deletes them.
        if (auto* child = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            child->close();
        else
            open->close();
    }
}

void frmMDIMain::showScreen(const QString& key, QWidget* opened)
{
    // Deleted on close, so the QPointer kept in m_screens clears itself. A screen that is not a
    // work-area child is reparented below to the main window with the Dialog flag. It stays a
    // top-level window but is deleted along with the main window.
    opened->setAttribute(Qt::WA_DeleteOnClose);
    m_screens.insert(key, opened);
    if (isMaximisedChild(key)) {
        // A maximised child of the work area, without a control box.
        QMdiSubWindow* child = ui->workspace->addSubWindow(
            opened, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        child->setWindowTitle(opened->windowTitle());
        child->showMaximized();
        return;
    }
    // The login and options screens are windows of their own, owned by the main window.
    if (opened->parentWidget() != this)
        opened->setParent(this, opened->windowFlags() | Qt::Dialog);
    if (key == QLatin1String("Login")) {
        opened->setWindowModality(Qt::ApplicationModal);
        if (auto* dialog = qobject_cast<QDialog*>(opened)) {
            // The menus and toolbar wait until the login is closed. The login screen may come
            // back after a wrong password, then without blocking the main window: it is
            // released only once it is really closed.
            QPointer<QDialog> login(dialog);
            // Delete-on-close is off during exec, so closing the dialog does not destroy it before
            // it can be checked. The QPointer still notices if it is deleted anyway.
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
            dialog->exec();
            // Otherwise the closed dialog is deleted later, once control has left this call and
            // the handlers above it.
            if (login && login->isVisible()) {
                login->hide();
                login->setWindowModality(Qt::NonModal);
                login->setAttribute(Qt::WA_DeleteOnClose);
                login->show();
            } else if (login)
                login->deleteLater();
            return;
        }
    }
    // Options, and a Login screen that is not a QDialog, arrive here and are shown without exec.
    // Login has been made application-modal above.
    opened->show();
}

void frmMDIMain::mnuPassword_Click()
{
    if (shell::hooks().changePassword)
        shell::hooks().changePassword(*this);
}

void frmMDIMain::mnuContents_Click()
{
    globalCode::LaunchHTMLHelp(globalCode::helpFile(), this, 1000);
}

void frmMDIMain::mnuAbout_Click()
{
    // Modal and on the stack, so the dialog is destroyed when this handler returns.
    frmAbout about(this);
    about.exec();
}

void frmMDIMain::closeEvent(QCloseEvent* event)
{
    // The close is always accepted. Only saving the placement is guarded, so a failure there is
    // reported and exitApplication still runs; it does not return.
    event->accept();
    guardHandler(Module, QStringLiteral("Form_Unload"), [] { globalCode::saveWindowPlacement(); });
    globalCode::exitApplication();
}
