/*
 * Edits one time entry in a fixed-size dialog. displayTime builds the dialog around a record held
 * by reference, and Display fills the project list, description and hours from that record before
 * running exec. Picking a project writes straight into the record. The description and hours are
 * copied back when focus leaves their boxes, or before OK, Cancel or Time Task acts. OK saves
 * according to the shared edit mode: 1 adds, 2 edits. Time Task saves the same way and then starts
 * the task timer. Both end in finish, which refreshes an open timesheet's day and clears the
 * shared edit state.
 */
#include "timesheet/gui/frmTime.h"

#include "errors/guarded_slots.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/dates.h"
#include "records/gui/listFillers.h"
#include "records/program_state.h"
#include "timesheet/gui/frmTimeSheetNew.h"
#include "timesheet/gui/taskTimer.h"
#include "timesheet/gui/timeLists.h"
#include "timesheet/timesheetCode.h"
#include "ui_frmTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <cmath>

namespace {

// Passed with each handler's name to the guarded connections and runs below.
const QString Module = QStringLiteral("frmTime");
const QString NotAllFilled =
    QStringLiteral("Not all fields filled in correctly, return and correct.");

} // namespace

// The record is held by reference and written directly, so it must outlive the dialog.
frmTime::frmTime(MainFrame& main, clsTime& record)
    : QDialog(main.frameWindow())
    , m_ui(std::make_unique<Ui::frmTime>())
    , m_main(main)
    , m_record(record)
{
    m_ui->setupUi(this);
    // Fixed, without a close box: it closes through its buttons only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Each handler is connected through connectGuarded with the module and a handler name, not
    // with a plain connect.
    connectGuarded(m_ui->cboProject, &QComboBox::currentIndexChanged, this, Module,
                   QStringLiteral("cboProject_Click"), [this] { cboProject_Click(); });
    connectGuarded(m_ui->btnOK, &QPushButton::clicked, this, Module, QStringLiteral("btnOK_Click"),
                   [this] { btnOK_Click(); });
    connectGuarded(m_ui->btnCancel, &QPushButton::clicked, this, Module,
                   QStringLiteral("btnCancel_Click"), [this] { btnCancel_Click(); });
    connectGuarded(m_ui->btnTimeTask, &QPushButton::clicked, this, Module,
                   QStringLiteral("btnTimeTask_Click"), [this] { btnTimeTask_Click(); });
    // Any edit of the hours text marks it unread, so the next validation parses the box again.
    connect(m_ui->txtTime, &QLineEdit::textChanged, this, [this] { m_timeTaken = false; });
    m_ui->txtDescription->installEventFilter(this);
    m_ui->txtTime->installEventFilter(this);
}

frmTime::~frmTime() = default;

// Runs a dialog on the stack and returns only once exec in Display ends.
void frmTime::displayTime(MainFrame& main, clsTime& record)
{
    frmTime dialog(main, record);
    dialog.Display();
}

void frmTime::Display()
{
    {
        // Filling the boxes is no choice of the user's: the record stays as it is.
        const QSignalBlocker quiet(m_ui->cboProject);
        timesheetCode::fillProjectCombo(m_ui->cboProject);
        timesheetCode::selectComboItem(m_record.lngProjectID, m_ui->cboProject);
    }
    m_ui->txtDescription->setPlainText(m_record.strDescription);
    m_ui->txtTime->setText(timesheetCode::formatDialogHours(m_record.dblHours));
    // setText above fires textChanged, which cleared the flag. Setting it again means the hours
    // loaded from the record count as already read, so leaving them untouched parses nothing.
    m_timeTaken = true;
    m_ui->cboProject->setFocus();
    exec();
}

void frmTime::cboProject_Click()
{
    m_record.lngProjectID = projectMaintenanceCode::getComboItemID(m_ui->cboProject);
}

void frmTime::txtDescription_Validate()
{
    m_record.strDescription = m_ui->txtDescription->toPlainText();
}

bool frmTime::txtTime_Validate()
{
    // Nothing typed since the last read: the record already holds these hours.
    if (m_timeTaken)
        return true;
    // m_refusing is set around the message box, so the focus its box takes is not seen as leaving
    // the hours box. Focus and selection then return to the box, and the caller gets false.
    const auto refuse = [this](const QString& text) {
        m_refusing = true;
        platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None);
        m_refusing = false;
        m_ui->txtTime->setFocus();
        m_ui->txtTime->selectAll();
        return false;
    };
    const timesheetCode::TypedHours typed = timesheetCode::readEntryHours(m_ui->txtTime->text());
    // An empty hours value means the text was refused, with typed.refusal as the message.
    if (!typed.hours)
        return refuse(typed.refusal);
    m_record.dblHours = *typed.hours;
    m_timeTaken = true;
    return true;
}

bool frmTime::eventFilter(QObject* watched, QEvent* event)
{
    // Focus loss caused by a refusal box or by closing runs no validation.
    if (event->type() == QEvent::FocusOut && !m_refusing && !m_closing) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a message box, the tick's news) is no leaving.
        const bool leaving =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (leaving && watched == m_ui->txtDescription)
            runGuardedSlot(Module, QStringLiteral("txtDescription_Validate"),
                           [this] { txtDescription_Validate(); });
        // Leaving for a button is checked by the button itself, before it acts.
        const bool toButton = qobject_cast<QAbstractButton*>(QApplication::focusWidget()) &&
                              isAncestorOf(QApplication::focusWidget());
        if (leaving && !toButton && watched == m_ui->txtTime)
            runGuardedSlot(Module, QStringLiteral("txtTime_Validate"),
                           [this] { txtTime_Validate(); });
    }
    // The event is always passed on; this filter only watches.
    return QDialog::eventFilter(watched, event);
}

// The description is always taken, so only the hours check can stop the caller.
bool frmTime::leaveBoxes()
{
    txtDescription_Validate();
    return txtTime_Validate();
}

void frmTime::btnOK_Click()
{
    if (!leaveBoxes())
        return;
    saveTime();
}

void frmTime::saveTime()
{
    ProgramState& s = state();
    switch (s.intEditMode) {
    case 1:
        // Adding needs non-zero hours, a description and a chosen project; otherwise the message
        // shows and the dialog stays open.
        if (m_record.dblHours == 0.0f || m_record.strDescription.isEmpty() ||
            m_ui->cboProject->currentIndex() == -1) {
            platform::messageBox(NotAllFilled, platform::Buttons::Ok, platform::Icon::None);
            return;
        }
        m_record.addTime();
        break;
    case 2:
        // Editing saves under the record's own ID without the add checks. Any other mode saves
        // nothing but still finishes.
        m_record.editTime(m_record.lngID);
        break;
    default:
        break;
    }
    finish();
}

// The day's list shows the change; the dialog's records are cleared and it closes.
void frmTime::finish()
{
    ProgramState& s = state();
    // The day is refreshed only when a timesheet window is open.
    if (frmTimeSheetNew* timesheet = timesheetCode::openTimesheet(m_main))
        timesheet->refreshDay();
    s.timEdit.clear();
    s.timSaved.clear();
    s.intEditMode = 0;
    // Set before accept, so focus lost while closing triggers no validation.
    m_closing = true;
    accept();
}

void frmTime::btnCancel_Click()
{
    // Cancel still checks typed hours, so text that cannot be read keeps the dialog open.
    if (!txtTime_Validate())
        return;
    state().timSaved.copyTime(m_record);
    m_closing = true;
    QDialog::reject();
}

// Escape and other rejects go through the guarded Cancel handler, so they meet the same hours
// check before QDialog::reject.
void frmTime::reject()
{
    runGuardedSlot(Module, QStringLiteral("btnCancel_Click"), [this] { btnCancel_Click(); });
}

void frmTime::btnTimeTask_Click()
{
    if (!leaveBoxes())
        return;
    ProgramState& s = state();
    const QString cannotTime = QStringLiteral("Cannot Time Task");
    // dateZero counts as no date. An entry with a date can be timed only when that date is today
    // on the platform clock.
    if (m_record.datDate != records::dateZero() && m_record.datDate != platform::clock().today()) {
        platform::messageBox(QStringLiteral("You cannot time a task from a day other than today"),
                             platform::Buttons::Ok, platform::Icon::None, cannotTime);
        return;
    }
    if (m_record.strDescription.isEmpty() || m_ui->cboProject->currentIndex() == -1) {
        platform::messageBox(NotAllFilled, platform::Buttons::Ok, platform::Icon::None, cannotTime);
        return;
    }
    // A positive ID in timTimed means a task is already being timed.
    if (s.timTimed.lngID > 0) {
        platform::messageBox(
            QStringLiteral("You cannot time a task as another task is already being timed"),
            platform::Buttons::Ok, platform::Icon::None, cannotTime);
        return;
    }

    // The entry is saved as the dialog holds it, and timing starts from there.
    s.timTimed.clear();
    if (s.intEditMode == 1) {
        m_record.addTime();
        s.timTimed = m_record.getLatestTime();
    } else if (s.intEditMode == 2) {
        m_record.editTime(m_record.lngID);
        m_record.copyTime(s.timTimed);
    } else {
        // With no edit mode nothing is saved, no timer starts and the dialog stays open.
        return;
    }
    timesheetCode::startTaskTimer(m_main);
    finish();
}
