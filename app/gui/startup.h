#pragma once
// Start-up and shutdown of the program.

class frmMDIMain;

namespace globalCode {

// The start: shows the splash screen for at least 1000 ms, opens the shared database, prepares
// the commands, brings the schema up to date, creates the record objects and shows the main
// window. A failure is shown in the error window, and the program ends when it is closed.
void initialise();

// Writes the main window's placement ("Left", "Top", "Height", "Width", "WindowState" of
// section "UserSettings").
void saveWindowPlacement();

// The end: offers to save a running task timer, removes the user's login row, closes the
// database, releases the windows and ends the process. It does not return.
[[noreturn]] void exitApplication();

// The main window, while the program runs; nullptr before start-up and after the end.
frmMDIMain* mainWindow();

// Releases what start-up made (the main window and the program state) without ending the
// process. A second start-up in the same process (as tests do) begins with it.
void releaseProgram();

} // namespace globalCode
