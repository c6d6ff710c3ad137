#pragma once
// Every replaceable part of the program in one object: the contacts with the world outside
// (message boxes, the end of the program, the clock, the program's folder, the desktop, the
// open-file dialog), the error window, the window placement, the records' displays and the
// shell's screens and hooks. Start-up and the windows install them; the layers that call them
// find them here; a test puts every one of them back with resetHooks().
//
// The types of the higher layers appear only by name, so this lowest layer includes none of them.

#include <QHash>
#include <QQueue>
#include <QString>
#include <functional>
#include <optional>

class MainFrame;
class QWidget;
class clsProject;
class clsTime;
class clsUser;
struct ErrorReport;

namespace platform {

enum class Answer;
struct MessageBoxRequest;
class Clock;

struct Hooks
{
    // ---- platform (platform.h) ----
    std::function<Answer(const MessageBoxRequest&)> messageBox;
    std::function<void(int exitCode)> endProgram;
    std::function<bool(const QString& fileOrUrl)> openWithDesktop;
    Clock* clock = nullptr;              // nullptr: the system clock
    QString programFolder;               // empty: the executable's folder
    QString documentsFolder;             // empty: the user's documents folder
    std::optional<bool> installedLayout; // nullopt: as built
    QQueue<QString> openFileNames;

    // ---- the error window (errors/failure.h) ----
    std::function<void(const ErrorReport&)> errorForm;

    // ---- the window placement (settings/iniCode.h) ----
    std::function<QString(const QString& key)> placement;

    // ---- the records' own screens (Display) ----
    std::function<void(clsUser&)> displayUser;
    std::function<void(clsProject&)> displayProject;
    std::function<void(clsTime&)> displayTime;

    // ---- the shell (app/gui/shell.h) ----
    struct Shell
    {
        // The screen of each navigation key.
        QHash<QString, std::function<QWidget*(MainFrame& main)>> screens;
        // The access rights of the logged-in user on the toolbar and menus.
        std::function<void(MainFrame& main)> enableToolBar;
        // The password change of the logged-in user ("&Change Password").
        std::function<void(MainFrame& main)> changePassword;
        // Stops the task timer and saves the timed hours.
        std::function<void()> doTimerStop;
    } shell;
};

// The program's hooks.
Hooks& hooks();
// Puts every hook back as the program starts: nothing installed.
void resetHooks();

} // namespace platform
