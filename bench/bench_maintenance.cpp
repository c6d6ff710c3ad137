// tallyroll-bench-maintenance: times the project and user maintenance screens on a large office
// (made by tallyroll-bench-generate), offscreen, through the real screens and the real main
// window: opening each screen, clicking a row of its list, the hours booked on the busiest
// project, and deleting a project with 500 time
// entries (made for the purpose and deleted by the measurement, so the office is left as it
// was). A Super User of the office is logged in for the run, so every query makes the
// executor's login check as at a desk; the login row goes again at the end.

#include "app/gui/frmMDIMain.h"
#include "app/gui/shell.h"
#include "bench/bench_support.h"
#include "errors/failure.h"
#include "maintenance/projectHours.h"
#include "platform/platform.h"
#include "records/gui/listFillers.h"
#include "records/program_state.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

namespace {

const char* const Program = "tallyroll-bench-maintenance";

const char* const Usage =
    "Usage: tallyroll-bench-maintenance LOCATION [--rounds N]\n"
    "\n"
    "Times, on the office database at LOCATION (made by tallyroll-bench-generate), through the\n"
    "real screens offscreen: opening the project and the user maintenance screen, clicking a row\n"
    "of each list, the hours booked on the project with the most entries, and deleting a project\n"
    "with 500 time entries. Each measurement runs --rounds times (3 unless given) and the best\n"
    "round counts.\n"
    "\n"
    "Goals: opening a screen and clicking a row under 100 ms; the booked hours under 20 ms; the\n"
    "delete under 200 ms on SQLite\n"
    "(reported, without a goal, on PostgreSQL). The exit status is 3 when a goal is missed.\n";

constexpr double ScreenGoalMs = 100.0;
constexpr double DeleteGoalMs = 200.0;
constexpr double BookedGoalMs = 20.0;
constexpr int DeletedEntries = 500;

double bestOf(int rounds, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        QApplication::processEvents();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

struct Report
{
    bool missed = false;
    void line(const QString& what, double ms, double goal)
    {
        const bool ok = goal <= 0 || ms < goal;
        missed = missed || !ok;
        QTextStream(stdout) << QStringLiteral("%1 %2 ms   goal %3%4")
                                   .arg(what, -44)
                                   .arg(ms, 9, 'f', 1)
                                   .arg(goal > 0 ? QStringLiteral("< %1 ms").arg(goal)
                                                 : QStringLiteral("none"))
                                   .arg(ok ? QString() : QStringLiteral("   MISSED"))
                            << Qt::endl;
    }
};

QTreeWidget* listOf(frmMDIMain& main, const QString& key, const char* name)
{
    QWidget* screen = main.openedScreen(key);
    auto* list = screen ? screen->findChild<QTreeWidget*>(QString::fromLatin1(name)) : nullptr;
    if (!list)
        throw Failure(Failure::ObjectNotSet, key + QStringLiteral(" did not open"));
    return list;
}

// Clicks the item in the middle of a list, or its neighbour when that one is selected. Only rows
// the records can load count (the office also holds rows with a Null customer, as written by
// other programs, which a project cannot be loaded from).
void clickMiddle(QTreeWidget* list, const QSet<QString>& loadable = {})
{
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (loadable.isEmpty() || loadable.contains(globalCode::itemKey(list->topLevelItem(i))))
            items << list->topLevelItem(i);
    QTreeWidgetItem* item = items.at(items.size() / 2);
    if (item->isSelected())
        item = items.at(items.size() / 2 + 1);
    list->setCurrentItem(item);
}

QSet<QString> loadableProjects()
{
    QSet<QString> keys;
    Command command = globalCode::oneOffCommand(
        QStringLiteral("SELECT \"lngProjectID\" FROM \"Project Details\" WHERE \"strCustomer\" IS "
                       "NOT NULL AND \"strProjectName\" IS NOT NULL AND \"strProjectNumber\" IS "
                       "NOT NULL AND \"datCreated\" IS NOT NULL AND \"datClosed\" IS NOT NULL"));
    for (Recordset rs = command.open(); !rs.eof(); rs.moveNext())
        keys.insert(globalCode::makeItemKey(rs.value(0).toInt()));
    return keys;
}

// A project with `entries` time entries of one user, written straight into the database.
qint32 projectWithEntries(qint32 user, int entries)
{
    Connection& c = state().cnnMain;
    c.execute(QStringLiteral("INSERT INTO \"Project Details\" (\"strProjectNumber\", "
                             "\"strProjectName\", \"memProjectDescription\", \"strCustomer\", "
                             "\"datCreated\", \"datClosed\", \"lngCreatedByID\", \"lngManagerID\", "
                             "\"curBudgetLabour\", \"curBudgetMaterial\", \"curBudgetTravel\") "
                             "VALUES ('~BENCH', 'Deleted by the benchmark', '', '', ?, ?, ?, ?, "
                             "0, 0, 0)"),
              {QDate(2026, 1, 5), QDate(1900, 1, 1), user, user});
    Command latest = globalCode::oneOffCommand(
        QStringLiteral("SELECT max(\"lngProjectID\") AS \"lngID\" FROM \"Project Details\""));
    Recordset rs = latest.open();
    const qint32 project = rs.value(0).toInt();
    rs.close();
    c.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < entries; ++i)
        c.execute(QStringLiteral("INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
                                 "\"memDescription\", \"datDate\", \"dblHours\", \"blnInvoiced\") "
                                 "VALUES (?, ?, 'benchmark entry', ?, 1.5, ?)"),
                  {project, user, QDate(2025, 1, 1).addDays(i), i % 3 == 0});
    c.execute(QStringLiteral("COMMIT"));
    return project;
}

int benchmark(const QString& location, int rounds)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return bench::fail(Program, QStringLiteral("no temporary folder"));
    ProgramState programState;
    DeskScope desk(programState);
    platform::setProgramFolder(folder.path());
    if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), location))
        return bench::fail(Program, QStringLiteral("cannot write the settings file"));
    globalCode::makeConnection();
    globalCode::defineCommandObjects();
    securityCode::wireProgramState(programState);
    ProgramState& s = state();

    // A Super User logs in for the run.
    Command supers = globalCode::oneOffCommand(
        QStringLiteral("SELECT min(\"lngUserID\") AS \"lngUserID\" FROM \"User Details\" WHERE "
                       "\"bytSecurityLevel\" = 4"));
    Recordset rs = supers.open();
    const qint32 admin = rs.eof() ? 0 : rs.value(0).toInt();
    rs.close();
    if (admin <= 0)
        return bench::fail(Program, QStringLiteral("the office has no Super User"));
    securityCode::addLoggedInUser(admin);
    s.usrCurrent.loadUser(admin);
    struct LogOut
    {
        qint32 user;
        ~LogOut()
        {
            try {
                securityCode::removeLoggedInUser(user);
            } catch (...) {
            }
        }
    } logOut{admin};

    // Every message box (the delete's question) is answered Yes; a failure is printed.
    platform::setMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        if (request.buttons != platform::Buttons::YesNo)
            QTextStream(stderr) << Program << ": " << request.text << Qt::endl;
        return platform::Answer::Yes;
    });
    // A failure shown in the error window makes the figures worthless: the run fails.
    QStringList failures;
    setErrorFormHandler([&failures](const ErrorReport& report) {
        failures << report.description + QStringLiteral(" (in ") + report.module +
                        QLatin1Char('.') + report.procedure + QLatin1Char(')');
    });
    shell::registerScreens();
    frmMDIMain main;
    main.show();
    main.enableToolBar();

    Command count = globalCode::oneOffCommand(
        QStringLiteral("SELECT count(*) AS \"n\" FROM \"Project Details\""));
    Recordset counted = count.open();
    const qint64 projects = counted.value(0).toLongLong();
    counted.close();
    QTextStream(stdout) << "Office: " << projects << " projects; engine "
                        << (s.cnnMain.engine() == Engine::SQLite ? "SQLite" : "PostgreSQL")
                        << "; best of " << rounds << " rounds." << Qt::endl;

    Report report;
    const QString projectKey = QStringLiteral("projectMaintenance");
    const QString userKey = QStringLiteral("userMaintenance");
    report.line(QStringLiteral("open project maintenance"),
                bestOf(rounds, {}, [&] { main.doNavigation(projectKey); }), ScreenGoalMs);
    report.line(QStringLiteral("click a project"),
                bestOf(rounds, {},
                       [&, loadable = loadableProjects()] {
                           clickMiddle(listOf(main, projectKey, "lvwProjects"), loadable);
                       }),
                ScreenGoalMs);
    // The project with the most entries, found untimed; its booked hours are one aggregate query.
    Command busiest = globalCode::oneOffCommand(
        QStringLiteral("SELECT \"lngProjectID\", count(*) AS \"n\" FROM \"Times\" GROUP BY "
                       "\"lngProjectID\" ORDER BY count(*) DESC LIMIT 1"));
    Recordset top = busiest.open();
    const qint32 busiestProject = top.eof() ? 0 : top.value(0).toInt();
    const qint64 busiestEntries = top.eof() ? 0 : top.value(1).toLongLong();
    top.close();
    report.line(
        QStringLiteral("booked hours of a project with %1 entries").arg(busiestEntries),
        bestOf(rounds, {}, [&] { (void)projectMaintenanceCode::bookedHours(busiestProject); }),
        BookedGoalMs);
    report.line(QStringLiteral("open user maintenance"),
                bestOf(rounds, {}, [&] { main.doNavigation(userKey); }), ScreenGoalMs);
    report.line(QStringLiteral("click a user"),
                bestOf(rounds, {}, [&] { clickMiddle(listOf(main, userKey, "lvwUsers")); }),
                ScreenGoalMs);

    // Each round makes its project afresh, opens the screen and selects it, untimed; the delete
    // (question answered, times and project in one transaction, list refilled) is timed.
    QPushButton* deleteButton = nullptr;
    const double deleted = bestOf(
        rounds,
        [&] {
            const qint32 project = projectWithEntries(admin, DeletedEntries);
            main.doNavigation(projectKey);
            QTreeWidget* list = listOf(main, projectKey, "lvwProjects");
            const auto found = list->findItems(QStringLiteral("~BENCH"), Qt::MatchExactly, 0);
            if (found.isEmpty())
                throw Failure(Failure::ElementNotFound,
                              QStringLiteral("project %1 is not listed").arg(project));
            list->setCurrentItem(found.first());
            deleteButton =
                main.openedScreen(projectKey)->findChild<QPushButton*>(QStringLiteral("btnDelete"));
        },
        [&] { deleteButton->click(); });
    Command left = globalCode::oneOffCommand(QStringLiteral(
        "SELECT count(*) AS \"n\" FROM \"Project Details\" WHERE \"strProjectNumber\" = '~BENCH'"));
    Recordset leftRows = left.open();
    if (leftRows.value(0).toInt() != 0)
        return bench::fail(Program, QStringLiteral("the benchmark's project was not deleted"));
    leftRows.close();
    report.line(QStringLiteral("delete a project with %1 entries").arg(DeletedEntries), deleted,
                s.cnnMain.engine() == Engine::SQLite ? DeleteGoalMs : 0.0);
    main.hide();
    if (!failures.isEmpty())
        return bench::fail(Program, failures.join(QStringLiteral("; ")));
    return report.missed ? 3 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return bench::runBenchmark(Program, Usage, benchmark);
}
