#include "help/gui/html_help.h"

#include "errors/failure.h"
#include "help/gui/HelpWindow.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

// The topics sit in a static library: naming them here makes sure they are linked in.
static void initHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace globalCode {
namespace {

// The help window, reused while it is open and its owner stays the same.
QPointer<HelpWindow>& helpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

void initHelpTopics()
{
    static const bool done = [] {
        initHelpResource();
        return true;
    }();
    (void)done;
}

QString helpFile()
{
    return QStringLiteral("help.chm");
}

QUrl helpTopic(int contextId)
{
    const char* topic = nullptr;
    switch (contextId) {
    case 0:
    case 1000:
        topic = "contents.html";
        break;
    case 1300:
        topic = "options.html";
        break;
    case 1400:
        topic = "reporting.html";
        break;
    case 2000:
        topic = "projects.html";
        break;
    case 4000:
        topic = "users.html";
        break;
    case 6000:
        topic = "timesheet.html";
        break;
    default:
        return QUrl();
    }
    return QUrl(QStringLiteral("qrc:/help/") + QLatin1String(topic));
}

bool LaunchHTMLHelp(const QString& helpFile, QWidget* owner, int contextId)
{
    try {
        if (helpFile.isEmpty())
            return false;
        // The topics are compiled into the program: the help file is known by its name alone,
        // wherever a caller thinks it lies.
        if (QFileInfo(helpFile).fileName().compare(globalCode::helpFile(), Qt::CaseInsensitive) !=
            0) {
            platform::messageBox(QStringLiteral("Cannot open the file: ") + helpFile,
                                 platform::Buttons::Ok, platform::Icon::Warning,
                                 platform::productName() + QStringLiteral(" Help"));
            return false;
        }
        initHelpTopics();
        QWidget* ownerWindow = owner ? owner->window() : nullptr;
        QPointer<HelpWindow>& window = helpWindow();
        if (window && window->parentWidget() != ownerWindow) {
            window->close();
            window = nullptr;
        }
        if (!window)
            window = new HelpWindow(ownerWindow);
        window->showTopic(helpTopic(contextId), contextId);
        window->show();
        window->raise();
        window->activateWindow();
        return true;
    } catch (...) {
        errorForm(QStringLiteral("globalCode"), QStringLiteral("LaunchHTMLHelp"));
        return false;
    }
}

} // namespace globalCode
