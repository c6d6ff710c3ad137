/*
 * Shows the splash window. The constructor fills in the version, product title and web address,
 * then fixes the window at its natural size and centres it on the primary screen. Any key press or
 * mouse press closes it.
 */
#include "app/gui/frmSplash.h"

#include "platform/gui/resources.h"
#include "platform/platform.h"
#include "platform/version.h"
#include "settings/contacts.h"
#include "ui_frmSplash.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmSplash>())
{
    gui::initResources();
    ui->setupUi(this);
    // Fixed, without a caption, and absent from the task bar.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    Form_Load();
    // Sized after Form_Load, so the labels' real texts decide the fixed size.
    adjustSize();
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load()
{
    ui->lblVersion->setText(QStringLiteral("Version ") + globalCode::versionNumber());
    ui->lblProductName->setText(platform::applicationTitle());
    ui->lblCompany->setText(iniCode::webSiteAddress());
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    close();
}

void frmSplash::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}
