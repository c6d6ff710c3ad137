/*
 * Shows one error report in a dialog, takes the user's comments and mails both to the support
 * address through a MailSession that stays open from the first mail until the dialog closes. Both
 * buttons go through connectGuarded, so anything their handlers let out is reported rather than
 * passed to the window system. installErrorWindow registers a handler with errorForm that builds a
 * new window for each report, centres it on the primary screen and runs it modally.
 */
#include "errors/gui/frmErrorHandler.h"

#include "errors/guarded_slots.h"
#include "platform/platform.h"
#include "ui_frmErrorHandler.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The wait cursor while a mail goes out: the window takes no input meanwhile.
class WaitCursor
{
public:
    // The cursor is set here and restored in the destructor, so it comes back even when the send
    // throws; copying is deleted so each set pairs with exactly one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

frmErrorHandler::frmErrorHandler(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmErrorHandler>())
{
    ui->setupUi(this);
    const QString module = QStringLiteral("frmErrorHandler");
    connectGuarded(ui->btnEmail, &QPushButton::clicked, this, module,
                   QStringLiteral("btnEmail_Click"), [this] { btnEmail_Click(); });
    connectGuarded(ui->btnExit, &QPushButton::clicked, this, module,
                   QStringLiteral("btnExit_Click"), [this] { btnExit_Click(); });
}

frmErrorHandler::~frmErrorHandler() = default;

void frmErrorHandler::showReport(const ErrorReport& report)
{
    ui->lblError->setText(errorText(report));
    ui->txtComments->clear();
}

void frmErrorHandler::btnEmail_Click()
{
    try {
        // With no mailSettings provider the settings are empty, and signOn refuses the empty
        // server address with a Failure that the catch below shows.
        const errors::MailSettings settings =
            mailSettings ? mailSettings() : errors::MailSettings{};
        // Later mails from the same window reuse the session opened by the first one.
        if (!m_session.isSignedOn())
            m_session.signOn(settings);
        const errors::MailMessage message =
            errors::errorReportMessage(ui->lblError->text(), ui->txtComments->toPlainText(),
                                       platform::clock().now(), settings.supportAddress);
        {
            WaitCursor wait;
            m_session.send(message);
        }
        platform::messageBox(QStringLiteral("Email Sent Successfully"), platform::Buttons::Ok,
                             platform::Icon::None, QStringLiteral("Email Sent Successfully"));
    } catch (...) {
        // Every mailing failure ends here and is shown in a plain message box rather than reaching
        // the slot's guard.
        const ErrorReport failure = describeCurrentException(QString(), QString());
        platform::messageBox(QStringLiteral("errorForm.btnEmail_Click Error: ") +
                                 QString::number(failure.number) + QLatin1Char(' ') +
                                 failure.description,
                             platform::Buttons::Ok, platform::Icon::None);
    }
}

void frmErrorHandler::btnExit_Click()
{
    close();
}

void frmErrorHandler::done(int result)
{
    // Runs however the dialog closes; signOff returns at once when no mail was sent.
    m_session.signOff();
    QDialog::done(result);
}

namespace errors {

void installErrorWindow(std::function<MailSettings()> mailSettings)
{
    setErrorFormHandler([mailSettings](const ErrorReport& report) {
        // A new window on the stack for each report: its session ends when the dialog closes, and
        // at the latest when exec returns and the window is destroyed.
        frmErrorHandler window;
        window.mailSettings = mailSettings;
        window.showReport(report);
        // The size is settled first so that the frame being centred is the final one; with no
        // primary screen the window keeps its default place.
        window.adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window.move(frame.topLeft());
        }
        window.exec();
    });
}

} // namespace errors
