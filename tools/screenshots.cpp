// Takes the README's pictures of the program's screens on a demonstration office, as a user
// sees them: run by scripts/screenshots under a virtual display.
//
//   tallyroll-screenshots PROGRAM_FOLDER OUT_FOLDER
//
// PROGRAM_FOLDER holds the demonstration database (tallyroll-admin create --demo); every picture
// goes into OUT_FOLDER as <screen>.png.

#include "app/gui/application.h"
#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "platform/platform.h"
#include "records/gui/listFillers.h"
#include "records/listKeys.h"
#include "records/program_state.h"
#include "security/securityCode.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

QString outFolder;
int failures = 0;

void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main window as the screen shows it, with whatever dialog is open over it.
void shoot(const QString& name)
{
    settle();
    frmMDIMain* main = globalCode::mainWindow();
    const QRect area = main->frameGeometry();
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
        0, area.x(), area.y(), area.width(), area.height());
    const QString file = QDir(outFolder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(file)) {
        QTextStream(stderr) << "could not take " << file << Qt::endl;
        ++failures;
        return;
    }
    QTextStream(stdout) << file << Qt::endl;
}

// Navigates to a screen whose window is modal, takes its picture and closes it.
void shootModal(const QString& key, const QString& name)
{
    QTimer::singleShot(600, [name] {
        shoot(name);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    globalCode::mainWindow()->doNavigation(key);
}

// The first identifier a query answers (the user with the most entries, the Super User, ...).
qint32 userWith(const QString& sql)
{
    QSqlQuery q(state().cnnMain.database());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
}

void logIn(qint32 userId)
{
    ProgramState& s = state();
    const qint32 previous = s.usrCurrent.lngUserID;
    s.usrCurrent.clear();
    if (previous > 0)
        securityCode::removeLoggedInUser(previous);
    securityCode::addLoggedInUser(userId);
    s.usrCurrent.loadUser(userId);
    globalCode::mainWindow()->enableToolBar();
}

// Selects the row of the list whose key is given, or its third row when no key is given.
void selectRow(const QString& listName, const QString& key = QString())
{
    for (QWidget* w : QApplication::allWidgets()) {
        auto* list = qobject_cast<QTreeWidget*>(w);
        if (!list || list->objectName() != listName || list->topLevelItemCount() <= 2)
            continue;
        QTreeWidgetItem* item = list->topLevelItem(2);
        for (int i = 0; !key.isEmpty() && i < list->topLevelItemCount(); ++i)
            if (globalCode::itemKey(list->topLevelItem(i)) == key)
                item = list->topLevelItem(i);
        list->setCurrentItem(item);
        emit list->itemClicked(item, 0);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    gui::Application app(argc, argv);
    if (argc != 3) {
        QTextStream(stderr) << "usage: tallyroll-screenshots PROGRAM_FOLDER OUT_FOLDER" << Qt::endl;
        return 2;
    }
    platform::setProgramFolder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    outFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outFolder);
    // The reminder to change the default password and other boxes are answered at once.
    platform::setMessageBoxHandler([](const platform::MessageBoxRequest& box) {
        QTextStream(stderr) << "answered: " << box.text << Qt::endl;
        return box.buttons == platform::Buttons::YesNo ||
                       box.buttons == platform::Buttons::YesNoCancel
                   ? platform::Answer::Yes
                   : platform::Answer::Ok;
    });
    platform::setOpenHandler([](const QString&) { return true; });

    QTimer::singleShot(0, [] {
        globalCode::initialise();
        frmMDIMain* main = globalCode::mainWindow();
        main->setGeometry(40, 40, 1100, 720);
        shoot(QStringLiteral("main-window"));
        shootModal(QStringLiteral("Login"), QStringLiteral("login-screen"));

        const qint32 busiest = userWith(QStringLiteral(
            "SELECT \"lngUserID\" FROM \"Times\" GROUP BY \"lngUserID\" ORDER BY COUNT(*) DESC"));
        const qint32 super = userWith(QStringLiteral(
            "SELECT \"lngUserID\" FROM \"User Details\" WHERE \"bytSecurityLevel\" = 4"));
        logIn(busiest);
        main->doNavigation(QStringLiteral("timeSheet"));
        shoot(QStringLiteral("timesheet"));

        logIn(super);
        main->doNavigation(QStringLiteral("projectMaintenance"));
        // The project with the most entries, so that its booked hours show.
        selectRow(QStringLiteral("lvwProjects"),
                  globalCode::makeItemKey(userWith(QStringLiteral(
                      "SELECT \"lngProjectID\" FROM \"Times\" GROUP BY \"lngProjectID\" "
                      "ORDER BY COUNT(*) DESC"))));
        shoot(QStringLiteral("project-maintenance"));
        main->doNavigation(QStringLiteral("userMaintenance"));
        selectRow(QStringLiteral("lvwUsers"));
        shoot(QStringLiteral("user-maintenance"));
        main->doNavigation(QStringLiteral("reporting"));
        shoot(QStringLiteral("reporting"));
        main->doNavigation(QStringLiteral("Options"));
        shoot(QStringLiteral("options"));
        globalCode::releaseProgram();
        QCoreApplication::exit(failures == 0 ? 0 : 1);
    });
    return QApplication::exec();
}
