#include "timesheet/gui/taskTimer.h"

#include "errors/guarded_slots.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "timesheet/gui/frmTimeSheetNew.h"
#include "timesheet/timesheetCode.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace timesheetCode {
namespace {

const QString TickConnection = QStringLiteral("tmrTask_Timer");

// Set on the timer while a tick runs: a tick that arrives while an earlier one waits for the user
// (a message box, the error window) only counts its minute, which the next write takes along.
const char* const Ticking = "tallyrollTicking";

// The task timer's entry has gone, or was marked invoiced and may not change any more: the timer
// stops and the user learns why, once.
void timedEntryLost(MainFrame& main, const clsTime& lost, bool invoiced)
{
    main.tmrTask()->stop();
    state().timTimed.clear();
    // The list is left as it is: a time entry dialog may be open over it, adding an entry.
    if (frmTimeSheetNew* timesheet = openTimesheet(main)) {
        timesheet->setupTaskTimerFrame();
        timesheet->refreshMarks();
    }
    QString what =
        lost.strDescription.isEmpty()
            ? QStringLiteral("The time entry being timed")
            : QStringLiteral("The time entry being timed (\"%1\")").arg(lost.strDescription);
    what += invoiced ? QStringLiteral(" was marked as invoiced")
                     : QStringLiteral(" was deleted, here or at another desk");
    platform::messageBox(what + QStringLiteral(", so the task timer has stopped. The %1 hours it "
                                               "had counted could not be saved.")
                                    .arg(formatHours(lost.dblHours)),
                         platform::Buttons::Ok, platform::Icon::Information,
                         QStringLiteral("Task Timer Stopped"));
}

// Whether the timed entry's row may still take the hours; when not, the timer stops.
bool timedEntryWritable(MainFrame& main)
{
    ProgramState& s = state();
    clsTime row;
    row.loadTime(s.timTimed.lngID);
    if (row.lngID == s.timTimed.lngID && !row.blnInvoiced)
        return true;
    const clsTime lost = s.timTimed;
    timedEntryLost(main, lost, row.lngID == lost.lngID);
    return false;
}

} // namespace

frmTimeSheetNew* openTimesheet(MainFrame& main)
{
    QWidget* frame = main.frameWindow();
    if (!frame)
        return nullptr;
    // A screen that was closed waits a moment to be released: it no longer counts.
    for (frmTimeSheetNew* timesheet : frame->findChildren<frmTimeSheetNew*>())
        if (!timesheet->isHidden() &&
            !(timesheet->parentWidget() && timesheet->parentWidget()->isHidden()))
            return timesheet;
    return nullptr;
}

void watchTaskTimer(MainFrame& main)
{
    QTimer* timer = main.tmrTask();
    if (!timer || timer->findChild<QObject*>(TickConnection, Qt::FindDirectChildrenOnly))
        return;
    // The connection lives as long as the timer, and so does the main window it ticks for.
    auto* connection = new QObject(timer);
    connection->setObjectName(TickConnection);
    MainFrame* frame = &main;
    connectGuarded(timer, &QTimer::timeout, connection, QStringLiteral("frmMDIMain"),
                   TickConnection, [frame] { tmrTask_Timer(*frame); });
}

void startTaskTimer(MainFrame& main)
{
    watchTaskTimer(main);
    main.tmrTask()->start();
    if (frmTimeSheetNew* timesheet = openTimesheet(main))
        timesheet->setupTaskTimerFrame();
}

void tmrTask_Timer(MainFrame& main)
{
    ProgramState& s = state();
    if (s.timTimed.lngID <= 0) {
        main.tmrTask()->stop(); // nothing is timed
        return;
    }
    s.timTimed.dblHours += 1.0f / 60;
    QTimer* timer = main.tmrTask();
    if (timer->property(Ticking).toBool())
        return;
    timer->setProperty(Ticking, true);
    const auto done = qScopeGuard([timer = QPointer<QTimer>(timer)] {
        if (timer)
            timer->setProperty(Ticking, false);
    });

    // Every minute reaches the row at once, whatever screen is shown.
    if (!timedEntryWritable(main))
        return;
    s.timTimed.editTime(s.timTimed.lngID);

    if (frmTimeSheetNew* timesheet = openTimesheet(main)) {
        timesheet->showTimedHours();
        timesheet->refreshMarks();
    }
}

void doTimerStop(MainFrame& main)
{
    ProgramState& s = state();
    // The hours first: should the write fail, the timer goes on and nothing is lost. An entry
    // that can no longer take them stops the timer with its own message.
    if (s.timTimed.lngID > 0) {
        if (!timedEntryWritable(main))
            return;
        s.timTimed.editTime(s.timTimed.lngID);
    }
    main.tmrTask()->stop();
    s.timTimed.clear();
    if (frmTimeSheetNew* timesheet = openTimesheet(main)) {
        timesheet->setupTaskTimerFrame();
        if (s.datShownDate == platform::clock().today())
            timesheet->refreshDay();
        else
            timesheet->refreshMarks(); // the last minutes reach the week strip
    }
}

} // namespace timesheetCode
