/*
 * The options dialog's handlers: each button's click goes through connectGuarded under Module and
 * the handler's name, and Form_Load runs the same way from the constructor. Form_Load reads the
 * saved database location into strLoadedLocation and the text box, which Browse may then change.
 * OK checks the typed location, tests it on a connection of its own, writes it to the INI file and
 * only then reopens the main connection on it. Backup picks the SQLite or the PostgreSQL copy by
 * the engine of the saved location and turns each BackupFailure kind into its own message.
 */
#include "admin/gui/frmOptions.h"

#include "admin/backup.h"
#include "errors/guarded_slots.h"
#include "help/gui/html_help.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/listKeys.h"
#include "records/program_state.h"
#include "reporting/exportAll.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"
#include "ui_frmOptions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString Module = QStringLiteral("frmOptions");
constexpr int HelpTopic = 1300;
// Compared with bytSecurityLevel both when the screen loads and again when Export All is pressed.
constexpr quint8 SuperUser = 4;

// Shown both when the test connection fails and when reopening the main connection fails, so the
// user sees one message for either.
const QString DatabaseError =
    QStringLiteral("ERROR: The database you selected does not appear to be valid, please reselect");

// Whether a location names a PostgreSQL server rather than a file.
bool isServerLocation(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

} // namespace

frmOptions::frmOptions(MainFrame& main)
    : QDialog(main.frameWindow())
    , m_ui(new Ui::frmOptions)
{
    m_ui->setupUi(this);
    // Fixed, without minimise and maximise buttons; as a window owned by the main window it
    // stays off the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The handler's name is passed as the procedure name, so every button is connected in the same
    // way.
    const auto on = [this](QPushButton* button, const char* name, void (frmOptions::*handler)()) {
        connectGuarded(button, &QPushButton::clicked, this, Module, QString::fromLatin1(name),
                       [this, handler] { (this->*handler)(); });
    };
    on(m_ui->btnBrowseDatabase, "btnBrowseDatabase_Click", &frmOptions::btnBrowseDatabase_Click);
    on(m_ui->btnOK, "btnOK_Click", &frmOptions::btnOK_Click);
    on(m_ui->btnBackupDatabase, "btnBackupDatabase_Click", &frmOptions::btnBackupDatabase_Click);
    on(m_ui->btnClearLoggedInUsers, "btnClearLoggedInUsers_Click",
       &frmOptions::btnClearLoggedInUsers_Click);
    on(m_ui->btnExportAll, "btnExportAll_Click", &frmOptions::btnExportAll_Click);
    on(m_ui->btnHelp, "btnHelp_Click", &frmOptions::btnHelp_Click);
    // Exit has no member handler; it only closes the dialog.
    connectGuarded(m_ui->btnExit, &QPushButton::clicked, this, Module,
                   QStringLiteral("btnExit_Click"), [this] { close(); });

    // Running it here sets strLoadedLocation and the Export All button before the dialog is first
    // shown.
    runGuardedSlot(Module, QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

frmOptions::~frmOptions() = default;

QString frmOptions::openDialogName()
{
    return QStringLiteral("frmSaveAs");
}

void frmOptions::Form_Load()
{
    strLoadedLocation =
        iniCode::readINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"));
    m_ui->txtDatabaseLocation->setText(strLoadedLocation);

    // The export holds every record, every user's password digest included: only a Super User
    // may take it. The rest of the screen is open to everyone, also before anyone logs in.
    const clsUser& user = state().usrCurrent;
    // A user ID of 0 never counts as a Super User, whatever its level, so before anyone logs in
    // the export stays disabled.
    const bool superUser = user.lngUserID != 0 && user.bytSecurityLevel == SuperUser;
    m_ui->btnExportAll->setEnabled(superUser);
    const QString why = superUser
                            ? QString()
                            : QStringLiteral("Only a Super User may export all records: the "
                                             "export holds every record, the users' password "
                                             "digests included. Log in as a Super User first.");
    m_ui->btnExportAll->setToolTip(why);
    m_ui->btnExportAll->setAccessibleDescription(why);
}

void frmOptions::btnBrowseDatabase_Click()
{
    QString fileName;
    // When a queued file name is taken, no dialog opens and that name is used.
    if (!platform::takeQueuedOpenFileName(&fileName)) {
        const QString text = m_ui->txtDatabaseLocation->text();
        // A server location names no folder, so the dialog starts in the program's folder instead.
        const QString folder = isServerLocation(text) ? platform::programFolder()
                                                      : globalCode::getFolderFromPath(text);
        QFileDialog dialog(this, QStringLiteral("Backend Database Location"), folder,
                           QStringLiteral("Database Files (*.mdb);;All Files (*.*)"));
        // The object name is what openDialogName returns, so the dialog can be found by it.
        dialog.setObjectName(openDialogName());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // On cancel fileName stays empty, and the text box keeps its text.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    }
    if (!fileName.isEmpty())
        m_ui->txtDatabaseLocation->setText(fileName);
}

void frmOptions::btnOK_Click()
{
    const QString text = m_ui->txtDatabaseLocation->text();
    const bool server = isServerLocation(text);
    // The checks of a file's name; a server location is checked as a location below.
    if (!server && text.size() <= 4) {
        platform::messageBox(QStringLiteral("Database Location Invalid, Please Reselect"),
                             platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("File Location Error"));
        m_ui->txtDatabaseLocation->setFocus();
        return;
    }
    // The match is case-sensitive, so "data.MDB" gets the file type error.
    if (!server && !text.endsWith(QLatin1String(".mdb"))) {
        platform::messageBox(
            QStringLiteral("You have not selected a valid database file, Please Reselect"),
            platform::Buttons::Ok, platform::Icon::None, QStringLiteral("File Type Error"));
        m_ui->txtDatabaseLocation->setFocus();
        return;
    }
    // An unchanged location is neither tested nor written, and no message appears.
    if (text == strLoadedLocation)
        return;
    if (server) {
        // A location that holds a password (or is not a location at all) is refused in words,
        // before anything is tried with it or written anywhere.
        try {
            // Parsed only so that it can be refused; the location actually used comes from
            // resolveDatabaseLocation below.
            Location::parse(text);
        } catch (const Failure& refused) {
            platform::messageBox(refused.description(), platform::Buttons::Ok,
                                 platform::Icon::Critical, QStringLiteral("Database Error"));
            m_ui->txtDatabaseLocation->setFocus();
            return;
        }
    }

    // The resolved location is tested and opened, while the INI file keeps the text as typed.
    const QString location = iniCode::resolveDatabaseLocation(text);
    try {
        // The test runs on its own connection, so a failure leaves the main connection as it was.
        adminCode::checkDatabase(location);
    } catch (const Failure&) {
        platform::messageBox(DatabaseError, platform::Buttons::Ok, platform::Icon::Critical,
                             QStringLiteral("Database Error"));
        return;
    }

    // Written before switching: when writing fails, the program keeps using its current database.
    if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), text)) {
        platform::messageBox(QStringLiteral("ERROR: tallyroll.ini file could not be written to, "
                                            "database location not updated"),
                             platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("Error Writing INI File"));
        return;
    }

    Store& s = currentStore();
    // Set before the reopen, so it holds the new location even when opening fails.
    s.strConnectionString = location;
    try {
        s.cnnMain.close();
        s.cnnMain.open(location);
        // Command objects are defined again only once the new connection has opened.
        globalCode::defineCommandObjects();
    } catch (const Failure&) {
        // The database passed the test a moment ago; cnnMain stays closed, so that navigation
        // opens no screen until a good location is chosen here.
        s.cnnMain.close();
        platform::messageBox(DatabaseError, platform::Buttons::Ok, platform::Icon::Critical,
                             QStringLiteral("Database Error"));
    }
}

void frmOptions::btnBackupDatabase_Click()
{
    Store& s = currentStore();
    // The copy uses connections of its own, but an open main connection is still required, and its
    // lock timeout is used as the wait.
    if (!s.cnnMain.isOpen()) {
        platform::messageBox(QStringLiteral("No Valid Database to backup"));
        return;
    }
    const platform::Answer answer = platform::messageBox(
        QStringLiteral("This will back up the Microsoft Access database that contains all of "
                       "Tallyroll Lite data. \nIt will be backed up to the same directory that "
                       "your current database is in and the file name appended with todays "
                       "date. \nAre you sure you want to do this?"),
        platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Database Backup Warning"));
    if (answer != platform::Answer::Yes)
        return;

    // The copy is made beside the database in use while it stays open here and at every other
    // desk: the engine's online backup needs no one to log out.
    const QString location = iniCode::databaseLocation();
    const QDate today = platform::clock().today();
    adminCode::BackupResult made;
    try {
        const Location where = Location::parse(location);
        if (where.engine == Engine::PostgreSQL)
            made = adminCode::backupPostgreSQL(
                where, QFileInfo(iniCode::settingsFilePath()).absolutePath(), today);
        else
            made = adminCode::backupSQLite(where.path, today, s.cnnMain.lockTimeout());
    } catch (const adminCode::BackupFailure& failed) {
        switch (failed.kind()) {
        // A Busy failure shows the message about logged-in users instead of the failure's
        // description.
        case adminCode::BackupFailure::Busy:
            platform::messageBox(
                QStringLiteral("It appears that someone is logged into the Tallyroll Lite "
                               "program, make sure everyone is logged out before backing up"));
            break;
        case adminCode::BackupFailure::NoTool:
            platform::messageBox(failed.description(), platform::Buttons::Ok,
                                 platform::Icon::Information,
                                 QStringLiteral("Database Backup Warning"));
            break;
        case adminCode::BackupFailure::Integrity:
        case adminCode::BackupFailure::Other:
            platform::messageBox(failed.description(), platform::Buttons::Ok,
                                 platform::Icon::Critical, QStringLiteral("Database Backup Error"));
            break;
        }
        return;
    }
    QString message = QStringLiteral("Your database has been backed up to \n") +
                      QDir::toNativeSeparators(made.copy);
    // Example: on 1 November 2003, tallyroll1112003.mdb may hold the copy from 11 January; the new
    // copy becomes tallyroll1112003_2003-11-01.mdb and keptOlder names the older file.
    if (!made.keptOlder.isEmpty())
        message += QStringLiteral("\n\n%1 holds the backup of another day, which was kept.")
                       .arg(QDir::toNativeSeparators(made.keptOlder));
    platform::messageBox(message);
}

void frmOptions::btnClearLoggedInUsers_Click()
{
    const platform::Answer answer = platform::messageBox(
        QStringLiteral("Warning:  Make sure NO-ONE is using Tallyroll Lite before pressing this "
                       "button.  Are you sure you want to do this?"),
        platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Warning"));
    if (answer != platform::Answer::Yes)
        return;
    // The confirmation above is the only check made before the logins are cleared.
    securityCode::usersLoggedIn();
    platform::messageBox(QStringLiteral(
        "All logged in users have been deleted, Tallyroll Lite can now be used normally"));
}

void frmOptions::btnExportAll_Click()
{
    // Checked again here: the button follows the user logged in when the screen opened.
    const clsUser& user = state().usrCurrent;
    // Checked again because the user logged in may have changed since the screen opened and set
    // the button.
    if (user.lngUserID == 0 || user.bytSecurityLevel != SuperUser)
        return;
    reportingCode::exportAllRecords();
}

void frmOptions::btnHelp_Click()
{
    // HelpTopic is the topic this screen opens in the help file.
    globalCode::LaunchHTMLHelp(globalCode::helpFile(), this, HelpTopic);
}
