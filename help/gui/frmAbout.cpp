/*
 * The About dialog: it fills its title, version and website labels on load, and opens mail or web
 * addresses when one of its label links is activated. Each link and button handler runs guarded
 * under this module's name and its own procedure name, so a failure is reported rather than
 * escaping the slot. The dialog is sized to its filled-in texts once and then fixed at that size.
 */
#include "help/gui/frmAbout.h"

#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "help/system_info.h"
#include "platform/gui/resources.h"
#include "platform/platform.h"
#include "platform/version.h"
#include "settings/contacts.h"
#include "ui_frmAbout.h"

namespace {
const QString Module = QStringLiteral("frmAbout");
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmAbout>())
{
    // Resources are registered before setupUi so that any images the form refers to can load.
    gui::initResources();
    ui->setupUi(this);
    // A fixed dialog without the help button of the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(ui->cmdSysInfo, &QPushButton::clicked, this, Module,
                   QStringLiteral("cmdSysInfo_Click"), [this] { StartSysInfo(); });
    connectGuarded(ui->Label1, &QLabel::linkActivated, this, Module, QStringLiteral("Label1_Click"),
                   [this] { Label1_Click(); });
    connectGuarded(ui->Label3, &QLabel::linkActivated, this, Module, QStringLiteral("Label3_Click"),
                   [this] { Label3_Click(); });
    connectGuarded(ui->Label4, &QLabel::linkActivated, this, Module, QStringLiteral("Label4_Click"),
                   [this] { Label4_Click(); });
    // The labels are filled before adjustSize, so the fixed size fits the real title, version and
    // website texts.
    guardHandler(Module, QStringLiteral("Form_Load"), [this] { Form_Load(); });
    adjustSize();
    setFixedSize(size());
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + platform::applicationTitle());
    ui->lblVersion->setText(QStringLiteral("Version ") + globalCode::versionNumber());
    ui->lblTitle->setText(platform::applicationTitle());
    // The address is HTML-escaped because it goes into rich label text; the link target "site" is
    // only a marker, since Label4_Click opens the setting itself and ignores the activated link.
    const QString site = iniCode::webSiteAddress().toHtmlEscaped();
    ui->Label4->setText(QStringLiteral("<a href=\"site\">%1</a>").arg(site));
}

// Label1 and Label3 likewise ignore the activated link text and always write to the configured
// support or general address.
void frmAbout::Label1_Click()
{
    platform::openWithDesktop(QStringLiteral("mailto:") + iniCode::supportAddress());
}

void frmAbout::Label3_Click()
{
    platform::openWithDesktop(QStringLiteral("mailto:") + iniCode::generalAddress());
}

void frmAbout::Label4_Click()
{
    platform::openWithDesktop(iniCode::webSiteAddress());
}

// Anything systemInformation throws, such as when no program state exists yet, is replaced by a
// plain message instead of reaching the guard.
void frmAbout::StartSysInfo()
{
    try {
        platform::messageBox(help::systemInformation(), platform::Buttons::Ok,
                             platform::Icon::Information, QStringLiteral("System Information"));
    } catch (...) {
        platform::messageBox(QStringLiteral("System Information Is Unavailable At This Time"),
                             platform::Buttons::Ok, platform::Icon::None);
    }
}
