// tallyroll-bench-timesheet: opens the timesheet through the real screen code (offscreen) for the
// busiest user of a large office (made by tallyroll-bench-generate) on that user's busiest day,
// and times what the user waits for: the screen with the day's entries and the month's bold days,
// another day clicked, the week strip and the missing days read again (as after every write), and
// another month turned to. Each is counted in queries too, as the engine sees them (SQLite's
// statement trace, or the messages libpq sends to a PostgreSQL server).

#include "app/gui/application.h"
#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "bench/bench_support.h"
#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"
#include "timesheet/gui/frmTimeSheetNew.h"

#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

const char* const Program = "tallyroll-bench-timesheet";

const char* const Usage =
    "Usage: tallyroll-bench-timesheet LOCATION [--rounds N]\n"
    "\n"
    "Opens the timesheet on the office database at LOCATION for its busiest user on that user's\n"
    "busiest day: the day's entries, the week strip and the month's bold and missing days; then\n"
    "clicks another day, reads the week strip and the missing days again and turns the calendar\n"
    "to another month. Each runs --rounds times (3 unless given); the best counts.\n"
    "\n"
    "Goals: opening under 50 ms with at most 5 queries; the week strip and the missing days\n"
    "under 10 ms with one query each. The exit status is 3 when a goal is missed.\n";

constexpr double OpenGoalMs = 50.0;
constexpr int QueryGoal = 5;
constexpr double MarksGoalMs = 10.0;
constexpr int MarksQueryGoal = 2;

// A clock that stands on the busy day and lets the splash screen go at once.
class BenchClock : public platform::Clock
{
public:
    explicit BenchClock(const QDate& day)
        : m_now(day, QTime(10, 0))
    {}
    QDateTime now() const override { return m_now; }
    qint64 tickCount() const override { return m_tick += 1000; }

private:
    QDateTime m_now;
    mutable qint64 m_tick = 0;
};

// Counts the statements the engine runs on the program's connection.
class QueryCounter
{
public:
    explicit QueryCounter(const Connection& connection)
    {
        const QVariant handle = connection.database().driver()->handle();
        if (connection.engine() == Engine::SQLite) {
            m_sqlite = *static_cast<sqlite3* const*>(handle.constData());
            sqlite3_trace_v2(m_sqlite, SQLITE_TRACE_STMT, &QueryCounter::onStatement, this);
        } else {
            m_pg = *static_cast<PGconn* const*>(handle.constData());
            m_trace = std::tmpfile();
            PQtrace(m_pg, m_trace);
            PQsetTraceFlags(m_pg, PQTRACE_SUPPRESS_TIMESTAMPS);
        }
    }
    ~QueryCounter()
    {
        if (m_sqlite)
            sqlite3_trace_v2(m_sqlite, 0, nullptr, nullptr);
        if (m_pg)
            PQuntrace(m_pg);
        if (m_trace)
            std::fclose(m_trace);
    }
    QueryCounter(const QueryCounter&) = delete;
    QueryCounter& operator=(const QueryCounter&) = delete;

    // The statements run since the last call.
    int take()
    {
        if (m_sqlite)
            return std::exchange(m_count, 0);
        // Every statement a PostgreSQL client runs is one Query message, or one Execute of the
        // extended protocol.
        std::fflush(m_trace);
        const long end = std::ftell(m_trace);
        QByteArray text(end - m_read, '\0');
        std::fseek(m_trace, m_read, SEEK_SET);
        const size_t got = std::fread(text.data(), 1, size_t(text.size()), m_trace);
        text.truncate(qsizetype(got));
        std::fseek(m_trace, 0, SEEK_END);
        m_read = end;
        static const QRegularExpression message(QStringLiteral("^F\\t\\d+\\t(Query|Execute)\\b"),
                                                QRegularExpression::MultilineOption);
        int count = 0;
        for (auto it = message.globalMatch(QString::fromUtf8(text)); it.hasNext(); it.next())
            ++count;
        return count;
    }

private:
    static int onStatement(unsigned, void* self, void*, void*)
    {
        ++static_cast<QueryCounter*>(self)->m_count;
        return 0;
    }

    sqlite3* m_sqlite = nullptr;
    PGconn* m_pg = nullptr;
    FILE* m_trace = nullptr;
    long m_read = 0;
    int m_count = 0;
};

struct Result
{
    QString what;
    double ms = 0;
    int queries = 0;
    bool met = true;
    QString note;
};

void print(const Result& r)
{
    QTextStream(stdout) << QStringLiteral("%1 %2 ms, %3 queries  %4%5")
                               .arg(r.what, -48)
                               .arg(r.ms, 8, 'f', 2)
                               .arg(r.queries, 3)
                               .arg(r.met ? QStringLiteral("ok") : QStringLiteral("MISSED"))
                               .arg(r.note.isEmpty()
                                        ? QString()
                                        : QStringLiteral("  (") + r.note + QLatin1Char(')'))
                        << Qt::endl;
}

// Runs `act` for each round; the best time counts, the queries of the last round.
Result measure(const QString& what, int rounds, QueryCounter& counter,
               const std::function<void()>& act)
{
    Result r;
    r.what = what;
    r.ms = 1e300;
    for (int round = 0; round <= rounds; ++round) {
        counter.take();
        QElapsedTimer timer;
        timer.start();
        act();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        r.queries = counter.take();
        if (round > 0) // the first warms the caches
            r.ms = std::min(r.ms, ms);
    }
    return r;
}

int benchmark(const QString& location, int rounds)
{
    QTemporaryDir folder;
    platform::setProgramFolder(folder.path());
    if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), location))
        throw Failure(Failure::FileNotFound, QStringLiteral("cannot write the settings file"));

    // The busiest user, and that user's busiest day, from a connection of the benchmark's own.
    qint32 user = 0;
    QDate day;
    {
        ProgramState probe;
        ProgramState::setCurrent(&probe);
        globalCode::makeConnection();
        Command busiest = globalCode::oneOffCommand(QStringLiteral(
            "SELECT \"lngUserID\", count(*) AS \"lngCount\" FROM \"Times\" GROUP BY \"lngUserID\" "
            "ORDER BY 2 DESC, 1 LIMIT 1"));
        Recordset rs = busiest.open();
        user = rs.value(QStringLiteral("lngUserID")).toInt();
        rs.close();
        Command busiestDay = globalCode::oneOffCommand(QStringLiteral(
            "SELECT \"datDate\", count(*) AS \"lngCount\" FROM \"Times\" WHERE \"lngUserID\" = ? "
            "GROUP BY \"datDate\" ORDER BY 2 DESC, 1 DESC LIMIT 1"));
        busiestDay.setParameter(0, user);
        rs = busiestDay.open();
        day = rs.value(QStringLiteral("datDate")).toDate();
        rs.close();
        probe.cnnMain.close();
        ProgramState::setCurrent(nullptr);
    }

    BenchClock clock(day);
    platform::setClock(&clock);
    globalCode::initialise();
    frmMDIMain* main = globalCode::mainWindow();
    if (!main)
        throw Failure(Failure::ObjectNotSet, QStringLiteral("the program did not start"));
    ProgramState& s = state();
    s.usrCurrent.loadUser(user);
    securityCode::addLoggedInUser(user);
    main->enableToolBar();
    QueryCounter counter(s.cnnMain);
    std::vector<Result> results;

    // 1. Opening the timesheet: today's entries and the month's bold days.
    int entries = 0;
    Result open = measure(QStringLiteral("opening the timesheet (day and month)"), rounds, counter,
                          [&] { main->doNavigation(QStringLiteral("timeSheet")); });
    auto* screen = qobject_cast<frmTimeSheetNew*>(main->openedScreen(QStringLiteral("timeSheet")));
    if (!screen)
        throw Failure(Failure::ObjectNotSet, QStringLiteral("the timesheet did not open"));
    entries = screen->findChild<QTreeWidget*>(QStringLiteral("lvwTimes"))->topLevelItemCount();
    open.met = open.ms < OpenGoalMs && open.queries <= QueryGoal;
    open.note = QStringLiteral("user %1, %2 entries on %3; goal under %4 ms, at most %5 queries")
                    .arg(user)
                    .arg(entries)
                    .arg(day.toString(Qt::ISODate))
                    .arg(OpenGoalMs)
                    .arg(QueryGoal);
    results.push_back(open);

    // 2. Another day of the same month clicked.
    auto* calendar = screen->findChild<QCalendarWidget*>(QStringLiteral("mvwMain"));
    int flip = 0;
    Result other = measure(QStringLiteral("another day clicked"), rounds, counter,
                           [&] { calendar->setSelectedDate(day.addDays((++flip % 2) ? -1 : 0)); });
    results.push_back(other);

    // 3. The week strip and the calendar's bold and missing days read again, as after a write.
    Result marks = measure(QStringLiteral("week strip and missing days"), rounds, counter,
                           [&] { screen->refreshMarks(); });
    marks.met = marks.ms < MarksGoalMs && marks.queries <= MarksQueryGoal;
    marks.note =
        QStringLiteral("goal under %1 ms, at most %2 queries").arg(MarksGoalMs).arg(MarksQueryGoal);
    results.push_back(marks);

    // 4. The calendar turned to another month: its bold days.
    Result month = measure(QStringLiteral("another month's bold days"), rounds, counter, [&] {
        ++flip;
        const QDate shown = day.addMonths(flip % 2 ? -1 : 0);
        calendar->setCurrentPage(shown.year(), shown.month());
    });
    month.met = month.queries <= QueryGoal;
    results.push_back(month);

    for (const Result& r : results)
        print(r);
    securityCode::removeLoggedInUser(user);
    globalCode::releaseProgram();
    platform::setClock(nullptr);

    const bool allMet =
        std::all_of(results.begin(), results.end(), [](const Result& r) { return r.met; });
    QTextStream(stdout) << (allMet ? "All goals met." : "Some goals were missed.") << Qt::endl;
    return allMet ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    gui::Application app(argc, argv);
    return bench::runBenchmark(Program, Usage, benchmark);
}
