#include "app/gui/application.h"

#include "errors/failure.h"
#include "errors/gui/frmErrorHandler.h"
#include "help/gui/html_help.h"
#include "platform/gui/message_boxes.h"
#include "platform/gui/resources.h"
#include "platform/platform.h"
#include "settings/contacts.h"

#include <QEvent>
#include <QIcon>
#include <QMetaEnum>
#include <QPointer>
#include <QWidget>

namespace gui {
namespace {

QString nameOf(const QObject* object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

QString eventName(const QEvent* event)
{
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(int(event->type()));
    return key ? QString::fromLatin1(key) : QStringLiteral("Event%1").arg(int(event->type()));
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(platform::productName());
    initResources();
    globalCode::initHelpTopics();
    setWindowIcon(QIcon(QStringLiteral(":/ilsIcons/Tallyroll.png")));
    installOwnWindows();
}

void installOwnWindows()
{
    installMessageBoxes();
    errors::installErrorWindow(iniCode::mailSettings);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const QPointer<QObject> target(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnded&) {
        // Only a stand-in for the end of the program (in tests) comes back here: nothing more of
        // the handler runs.
        return true;
    } catch (...) {
        const auto [module, procedure] =
            target ? handlerName(target, event)
                   : std::pair{QStringLiteral("TallyrollLite"), eventName(event)};
        try {
            errorForm(module, procedure);
        } catch (...) {
            // The error window itself failed: nothing is left to report it with.
        }
        return true;
    }
}

std::pair<QString, QString> handlerName(const QObject* receiver, const QEvent* event)
{
    // The window the receiver belongs to: the receiver's own, or that of its nearest widget.
    const QObject* holder = receiver;
    while (holder && !holder->isWidgetType())
        holder = holder->parent();
    const QWidget* window = holder ? static_cast<const QWidget*>(holder)->window() : nullptr;
    if (!window)
        return {nameOf(receiver), eventName(event)};
    const QString control = receiver == window ? QStringLiteral("Form") : nameOf(receiver);
    return {nameOf(window), control + QLatin1Char('_') + eventName(event)};
}

} // namespace gui
