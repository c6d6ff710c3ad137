/*
 * Implements the platform functions by first asking the shared Hooks object for an installed
 * replacement and otherwise using the system. The fallbacks are standard error for boxes, an
 * immediate process exit, the system clock, the executable's folder, the XDG standard paths and
 * xdg-open. The private accessors return references into hooks(), so each setter swaps the hook in
 * place and resetHooks puts every default back at once.
 */
#include "platform/platform.h"

#include "platform/hooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQueue>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// References, not copies, so std::exchange in the setters replaces the installed hook and hands
// back the previous one.
MessageBoxHandler& boxHandler()
{
    return hooks().messageBox;
}

EndHandler& endHandler()
{
    return hooks().endProgram;
}

OpenHandler& openHandler()
{
    return hooks().openWithDesktop;
}

QString& folderOverride()
{
    return hooks().programFolder;
}

QQueue<QString>& openFileNames()
{
    return hooks().openFileNames;
}

Clock systemClock;

} // namespace

QString applicationTitle()
{
    return QStringLiteral("TallyrollLite");
}
QString productName()
{
    return QStringLiteral("Tallyroll Lite");
}

Answer messageBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    // An empty title becomes applicationTitle() before any handler sees the request.
    MessageBoxRequest request{text, buttons, icon, title.isEmpty() ? applicationTitle() : title};
    if (boxHandler())
        return boxHandler()(request);
    // With no handler, the box is written out and answered with its first button; for example,
    // YesNo answers Yes.
    QTextStream(stderr) << request.title << ": " << text << Qt::endl;
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    }
    // Reached only for a value outside the enum.
    return Answer::Ok;
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(boxHandler(), std::move(handler));
}

void endProgram(int exitCode)
{
    // If the handler returns, the process still ends here.
    if (endHandler())
        endHandler()(exitCode);
    std::fflush(nullptr);
    // std::_Exit runs no atexit handlers or static destructors, so buffered output of every C
    // stream is flushed just before.
    std::_Exit(exitCode);
}

EndHandler setEndHandler(EndHandler handler)
{
    return std::exchange(endHandler(), std::move(handler));
}

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::tickCount() const
{
    // Started on the first call, so ticks count milliseconds from then.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

Clock& clock()
{
    // With no clock installed, the system clock is used.
    return hooks().clock ? *hooks().clock : systemClock;
}
void setClock(Clock* clock)
{
    hooks().clock = clock;
}

QString programFolder()
{
    // An empty override counts as unset.
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder)
{
    folderOverride() = folder;
}

bool installedLayout()
{
    // A value set by setInstalledLayout wins over the build's choice, whether true or false.
    if (hooks().installedLayout)
        return *hooks().installedLayout;
#ifdef TALLYROLL_INSTALLED_LAYOUT
    return true;
#else
    return false;
#endif
}

void setInstalledLayout(std::optional<bool> installed)
{
    hooks().installedLayout = installed;
}

namespace {
const QString OwnFolder = QStringLiteral("tallyroll");
}

QString settingsFolder()
{
    if (!installedLayout())
        return programFolder();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(OwnFolder);
}

QString dataFolder()
{
    if (!installedLayout())
        return programFolder();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(OwnFolder);
}

QStringList systemSettingsFiles()
{
    if (!installedLayout())
        return {};
    // Both sides are cleaned so a trailing slash cannot make the user's own folder look like
    // another. That folder is left out because settingsFolder already covers it. For example, own
    // "/home/u/.config" and locations ["/home/u/.config", "/etc/xdg"] give
    // "/etc/xdg/tallyroll/tallyroll.ini" only.
    const QString own =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QStringList files;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (QDir::cleanPath(folder) != own)
            files << QDir(folder).filePath(OwnFolder + QStringLiteral("/tallyroll.ini"));
    }
    return files;
}

QString documentsFolder()
{
    if (!hooks().documentsFolder.isEmpty())
        return hooks().documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void setDocumentsFolder(const QString& folder)
{
    hooks().documentsFolder = folder;
}

bool openWithDesktop(const QString& fileOrUrl)
{
    if (openHandler())
        return openHandler()(fileOrUrl);
    // The result tells only whether xdg-open was started, not whether it opened anything.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {fileOrUrl});
}

OpenHandler setOpenHandler(OpenHandler handler)
{
    return std::exchange(openHandler(), std::move(handler));
}

void queueOpenFileName(const QString& fileName)
{
    openFileNames().enqueue(fileName);
}

bool takeQueuedOpenFileName(QString* fileName)
{
    // On an empty queue this returns false and leaves fileName as it was.
    if (openFileNames().isEmpty())
        return false;
    *fileName = openFileNames().dequeue();
    return true;
}

} // namespace platform
