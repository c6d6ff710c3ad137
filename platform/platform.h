#pragma once
// The program's contacts with the world outside its own logic: message boxes, the end of the
// program, the clock, the program's folder, opening files and links, the open-file dialog.
// Each one is a small replaceable function so that tests can script or observe it.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// ---- message boxes -------------------------------------------------------------------------
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No };

// The caption of a box that has no title of its own.
QString applicationTitle(); // "TallyrollLite"
QString productName();      // "Tallyroll Lite"

struct MessageBoxRequest
{
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString title;
};
using MessageBoxHandler = std::function<Answer(const MessageBoxRequest&)>;

// Shows a modal message box and returns the button pressed.
Answer messageBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                  const QString& title = QString());
// Installs the function that shows boxes (the widgets layer installs real ones). Returns the
// previous handler. Without a handler boxes are written to standard error and answered with
// the first button.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// ---- ending the program --------------------------------------------------------------------
// Ends the process at once (exit code given). Tests install a handler that records the call and
// throws ProgramEnded (errors/failure.h) so that the code after the call does not run.
using EndHandler = std::function<void(int exitCode)>;
[[noreturn]] void endProgram(int exitCode = 0);
EndHandler setEndHandler(EndHandler handler);

// ---- clock -----------------------------------------------------------------------------------
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    virtual qint64 tickCount() const; // milliseconds since some fixed point
    QDate today() const { return now().date(); }
};
Clock& clock();
void setClock(Clock* clock); // nullptr restores the system clock

// ---- program folder --------------------------------------------------------------------------
// The executable's folder, unless set. A program run from its build folder keeps tallyroll.ini
// and the default database here.
QString programFolder();
void setProgramFolder(const QString& folder); // empty restores the default

// ---- installed layout ------------------------------------------------------------------------
// Whether the program keeps its files as an installed program does: the settings file in the
// user's configuration folder, the default database in the user's data folder, never anything
// beside the executable. The package's build is made so; tests may choose.
bool installedLayout();
void setInstalledLayout(std::optional<bool> installed); // nullopt: as built
// The folder of the user's own settings file: the program's folder, or when installed the
// user's configuration folder ($XDG_CONFIG_HOME/tallyroll).
QString settingsFolder();
// The folder of the default database: the program's folder, or when installed the user's data
// folder ($XDG_DATA_HOME/tallyroll).
QString dataFolder();
// The office's settings files, which the user's own file overrides: tallyroll/tallyroll.ini in
// each system configuration folder ($XDG_CONFIG_DIRS, /etc/xdg by default), the first the
// strongest. None unless installed.
QStringList systemSettingsFiles();

// ---- documents folder -----------------------------------------------------------------------
// Where the user keeps documents (reports are saved below it): the desktop's documents folder,
// unless set.
QString documentsFolder();
void setDocumentsFolder(const QString& folder); // empty restores the default

// ---- desktop ---------------------------------------------------------------------------------
// Opens a document (a workbook) or a link with the desktop's application for it.
using OpenHandler = std::function<bool(const QString& fileOrUrl)>;
bool openWithDesktop(const QString& fileOrUrl);
OpenHandler setOpenHandler(OpenHandler handler);

// The open-file dialog: tests queue the names it returns ("" for Cancel).
void queueOpenFileName(const QString& fileName);
bool takeQueuedOpenFileName(QString* fileName);

} // namespace platform
