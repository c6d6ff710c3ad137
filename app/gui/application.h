#pragma once
// The program's application object. It shows the program's own message boxes and error window,
// and it is the last guard of every event handler: a failure that a handler lets out is shown
// in the error window and goes no further, so the program carries on.

#include <QApplication>
#include <QString>
#include <utility>

class QEvent;

namespace gui {

class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs the program's own message boxes and error window, as the application object does when
// it is made.
void installOwnWindows();

// The names a failure of an event handler is reported under: the window ("frmMDIMain") and the
// control and event ("tlbMain_MouseButtonRelease"; "Form_Close" for the window itself).
std::pair<QString, QString> handlerName(const QObject* receiver, const QEvent* event);

} // namespace gui
