/*
 * Drives the reporting screen: each report runs through runReport, which sets m_running, closes
 * the action controls to input and undoes both when the work returns or throws. The Progress
 * handed to a report writes to the label and bar and calls keepPainted, which lets pending
 * non-input events run at most every 100 ms so the screen repaints during long work. While
 * m_running is set, the range, mark and exit handlers return at once and close requests are
 * refused.
 */
#include "reporting/gui/frmReport.h"

#include "errors/guarded_slots.h"
#include "help/gui/html_help.h"
#include "maintenance/boxRules.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "reporting/gui/frmReportRange.h"
#include "ui_frmReport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiSubWindow>

namespace {

const QString Module = QStringLiteral("frmReport");
// How often a running report lets the screen paint itself.
constexpr qint64 PaintEveryMs = 100;

} // namespace

frmReport::frmReport(MainFrame& main)
    : m_ui(std::make_unique<Ui::frmReport>())
    , m_main(main)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmReport"));
    // The bar stays hidden until a running report reports a step.
    m_ui->prgProgress->setVisible(false);
    // The pickers show the system's short date with the whole year.
    for (QDateEdit* picker : {m_ui->dtStartDate, m_ui->dtEndDate})
        picker->setDisplayFormat(projectMaintenanceCode::fullYearFormat());

    connectGuarded(m_ui->btnInvoicing, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnInvoicing_Click"), [this] { btnInvoicing_Click(); });
    connectGuarded(m_ui->btnDetailedActivityReport, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnDetailedActivityReport_Click"),
                   [this] { btnDetailedActivityReport_Click(); });
    connectGuarded(m_ui->btnInvoiceMark, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnInvoiceMark_Click"), [this] { btnInvoiceMark_Click(); });
    connectGuarded(m_ui->btnHelp, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnHelp_Click"), [this] { btnHelp_Click(); });
    connectGuarded(m_ui->btnExit, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnExit_Click"), [this] { btnExit_Click(); });
    // Run under the same guard as the slots, so its failures are handled the same way.
    guardHandler(Module, QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

frmReport::~frmReport() = default;

void frmReport::Form_Load()
{
    const QDate today = platform::clock().today();
    m_ui->dtStartDate->setDate(today);
    m_ui->dtEndDate->setDate(today);
}

QDate frmReport::startDate() const
{
    return m_ui->dtStartDate->date();
}

QDate frmReport::endDate() const
{
    return m_ui->dtEndDate->date();
}

void frmReport::keepPainted(bool now)
{
    // Returns early when less than 100 ms passed since the last paint, unless now is set or the
    // timer was invalidated; runReport invalidates it so the first update paints at once.
    if (!now && m_painted.isValid() && m_painted.elapsed() < PaintEveryMs)
        return;
    m_painted.start();
    // User input stays queued during a report, so clicks are not handled in the middle of the
    // work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

reportingCode::Progress frmReport::progress()
{
    reportingCode::Progress shown;
    shown.text = [this](const QString& text) {
        m_ui->lblProgress->setText(text);
        keepPainted(false);
    };
    shown.step = [this](qint64 done, qint64 total) {
        QProgressBar* bar = m_ui->prgProgress;
        // The bar counts in thousandths, so that any number of rows fits it.
        bar->setRange(0, 1000);
        // done * 1000 is computed in 64 bits before the division: 3 of 7 gives 428, 250 of 1000
        // gives 250; a total of 0 shows an empty bar.
        bar->setValue(total > 0 ? int(done * 1000 / total) : 0);
        // Shown only while a run is active, so a step reported outside runReport does not reveal
        // the bar.
        if (!bar->isVisible() && m_running)
            bar->setVisible(true);
        // The first step (done 0) paints at once; later steps are throttled.
        keepPainted(done == 0);
    };
    return shown;
}

void frmReport::runReport(const std::function<void()>& work)
{
    // A second run started while one is going is ignored.
    if (m_running)
        return;
    m_running = true;
    const QList<QWidget*> actions = {m_ui->btnInvoicing,   m_ui->btnDetailedActivityReport,
                                     m_ui->btnInvoiceMark, m_ui->btnExit,
                                     m_ui->dtStartDate,    m_ui->dtEndDate};
    for (QWidget* action : actions)
        action->setEnabled(false);
    m_painted.invalidate();
    // Done's destructor re-enables the controls, hides the bar and clears m_running whether work
    // returns or throws; an exception still reaches the caller.
    struct Done
    {
        frmReport* screen;
        QList<QWidget*> actions;
        ~Done()
        {
            for (QWidget* action : actions)
                action->setEnabled(true);
            screen->m_ui->prgProgress->setVisible(false);
            screen->m_running = false;
        }
    } done{this, actions};
    work();
}

void frmReport::btnInvoicing_Click()
{
    runReport([this] { reportingCode::getTimeReport(startDate(), endDate(), progress()); });
}

void frmReport::btnDetailedActivityReport_Click()
{
    // Checked here too, since the dialog and the question would otherwise open during a run.
    if (m_running)
        return;
    frmReportRange range(*this);
    range.exec();
}

void frmReport::btnInvoiceMark_Click()
{
    if (m_running)
        return;
    if (platform::messageBox(reportingCode::markInvoicedQuestion(), platform::Buttons::YesNo,
                             platform::Icon::None) != platform::Answer::Yes)
        return;
    runReport([this] { reportingCode::markRangeInvoiced(startDate(), endDate(), progress()); });
}

void frmReport::btnHelp_Click()
{
    globalCode::LaunchHTMLHelp(globalCode::helpFile(), this, 1400);
}

void frmReport::btnExit_Click()
{
    if (m_running)
        return;
    // Inside the main frame's MDI area the screen is a subwindow's child, and the subwindow is
    // what must close.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void frmReport::keyPressEvent(QKeyEvent* event)
{
    // Exit is the default button: Enter presses it unless a button has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            m_ui->btnExit->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmReport::closeEvent(QCloseEvent* event)
{
    // A running report holds the screen until it ends.
    if (m_running) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
