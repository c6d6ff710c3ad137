/*
 * Runs the first-start choice. The dialog only records which of its three buttons was pressed and
 * closes. firstRun::offer shows it in a loop and carries out the choice. Making a database, or
 * writing the chosen file's location into the settings file, ends the loop with true. Quit ends it
 * with false. A failed creation, a cancelled pick, a missing file or a failed settings write shows
 * the dialog again, so the loop ends only on success or Quit.
 */
#include "app/gui/frmFirstRun.h"

#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "platform/platform.h"
#include "security/firstDatabase.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "ui_frmFirstRun.h"

#include <QFileDialog>
#include <QFileInfo>

frmFirstRun::frmFirstRun(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmFirstRun>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The text names the default location, so the user sees where Create would put the new
    // database.
    m_ui->lblWhere->setText(
        QStringLiteral("A new database is made in %1.").arg(iniCode::defaultDatabasePath()));
    const QString module = QStringLiteral("frmFirstRun");
    // Each button calls choose with its own choice. That records the answer and closes the dialog.
    connectGuarded(m_ui->cmdCreate, &QPushButton::clicked, this, module,
                   QStringLiteral("cmdCreate_Click"), [this] { choose(Choice::Create); });
    connectGuarded(m_ui->cmdOpen, &QPushButton::clicked, this, module,
                   QStringLiteral("cmdOpen_Click"), [this] { choose(Choice::Open); });
    connectGuarded(m_ui->cmdQuit, &QPushButton::clicked, this, module,
                   QStringLiteral("cmdQuit_Click"), [this] { choose(Choice::Quit); });
}

frmFirstRun::~frmFirstRun() = default;

// offer reads choice(), not the result of exec. m_choice starts as Quit, so closing the dialog by
// Escape or the close box counts as quitting.
void frmFirstRun::choose(Choice choice)
{
    m_choice = choice;
    if (choice == Choice::Quit)
        reject();
    else
        accept();
}

namespace firstRun {
namespace {

// The database file the user picks, or "" for Cancel.
QString pickDatabase()
{
    QString name;
    // A file name the platform has queued is used first. The file dialog is shown only when there
    // is none.
    if (platform::takeQueuedOpenFileName(&name))
        return name;
    return QFileDialog::getOpenFileName(
        nullptr, QStringLiteral("Open Database"), platform::documentsFolder(),
        QStringLiteral("Tallyroll Database (*.mdb);;All Files (*)"));
}

} // namespace

bool offer()
{
    for (;;) {
        // A new dialog on each pass, so every round starts with the choice back at Quit.
        frmFirstRun dialog;
        dialog.exec();
        switch (dialog.choice()) {
        case frmFirstRun::Choice::Quit:
            return false;
        case frmFirstRun::Choice::Create:
            // A failed creation shows its description and offers the three choices again, instead
            // of ending start-up.
            try {
                firstDatabase::createAtDefaultLocation();
            } catch (const Failure& f) {
                platform::messageBox(
                    QStringLiteral("The new database could not be made: %1").arg(f.description()),
                    platform::Buttons::Ok, platform::Icon::Critical);
                continue;
            }
            // Before start-up goes on, the user is told where the database was made and which
            // password the Administrator account starts with.
            platform::messageBox(
                QStringLiteral("A new database was made in %1. Log in as Administrator, System "
                               "with the default password %2 and change it at once (Security, "
                               "Change Password).")
                    .arg(iniCode::defaultDatabasePath(), securityCode::defaultPassword()),
                platform::Buttons::Ok, platform::Icon::Information);
            return true;
        case frmFirstRun::Choice::Open: {
            const QString file = pickDatabase();
            // Cancel in the file dialog gives an empty name, which goes back to the three choices.
            if (file.isEmpty())
                continue;
            // Only an existing regular file passes. A directory or a name that no longer exists is
            // refused with a message.
            if (!QFileInfo(file).isFile()) {
                platform::messageBox(QStringLiteral("There is no database file %1.").arg(file),
                                     platform::Buttons::Ok, platform::Icon::Critical);
                continue;
            }
            // The absolute path is stored, so the setting does not depend on the working
            // directory. If the write fails, the loop shows the dialog again.
            if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"),
                                       QFileInfo(file).absoluteFilePath()))
                continue;
            return true;
        }
        }
    }
}

} // namespace firstRun
