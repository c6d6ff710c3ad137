#pragma once
// The task timer: tmrTask of the main window counts the minutes of the timed entry (timTimed)
// while a task is timed, whatever screen is shown.

class MainFrame;
class frmTimeSheetNew;

namespace timesheetCode {

// The timesheet while it is the main window's screen; nullptr otherwise.
frmTimeSheetNew* openTimesheet(MainFrame& main);

// Connects tmrTask's tick to the task timer, once for the main window's life.
void watchTaskTimer(MainFrame& main);

// Starts the timer on timTimed (which the time entry dialog has just saved): enables tmrTask and
// shows the timed entry on the timesheet.
void startTaskTimer(MainFrame& main);

// One minute of the timed entry: 1/60 hour more, written to its row at once (a crash or a cut
// loses at most the running minute). When the timesheet is the screen, the task timer frame shows
// the hours, and the list and total too when it shows the entry's day. An entry deleted meanwhile
// (here or at another desk), or marked invoiced, stops the timer and the user is told once.
void tmrTask_Timer(MainFrame& main);

// Stops the timer: writes the hours timed so far, makes no entry the timed one, shows the frame
// as disabled and, when the timesheet shows today, fills its list again. When the write fails
// the timer goes on, so that no minute is lost, and the failure passes to the caller.
void doTimerStop(MainFrame& main);

} // namespace timesheetCode
