// tallyroll-bench-reporting: the reports and the marking of a month as invoiced on a large office
// (made by tallyroll-bench-generate), through the program's own code, each beside its floor: the
// engine alone running the same statement, and libxlsxwriter alone writing the same cells. Runs
// on a copy of an SQLite office, so that the marking leaves the office as it was.

#include "app/gui/application.h"
#include "bench/bench_support.h"
#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "reporting/reportingCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <sqlite3.h>
#include <sys/resource.h>
#include <variant>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Times the program's report code on a large office, each job beside a floor, after wiring a
// ProgramState, a settings file and handlers that print message boxes and failures instead of
// showing them. benchmark picks the month before the last month with entries and the whole span of
// entries. It then times the month's invoicing report, the same report from a tallyroll-admin
// process, the span's report and the month's detailed report. timeReport builds each floor from
// the command's own statement with runAlone and writeAlone. The marking runs after these, then
// peak memory is read; each job prints one Result line.
const char* const Program = "tallyroll-bench-reporting";

const char* const Usage =
    "Usage: tallyroll-bench-reporting LOCATION [--rounds N]\n"
    "\n"
    "Times, on the office at LOCATION, the invoicing report of one month and of all ten years,\n"
    "the detailed activity report of one month (query and workbook written) and the marking of\n"
    "one month as invoiced, beside their floors: the engine alone on the same statement and\n"
    "libxlsxwriter alone writing the same cells; and the month's invoicing report from the\n"
    "command line (tallyroll-admin report) as a whole process, from its start to its end. An\n"
    "SQLite office is copied first. Each report runs --rounds times (3 unless given); the best\n"
    "counts.\n"
    "\n"
    "Goals: the month's invoicing report under 500 ms, on the screen and as a command-line\n"
    "process; the ten years' invoicing report and the\n"
    "month's detailed report within 1.5 times their floors; marking a month under 2 s (SQLite);\n"
    "peak memory under 250 MB. The exit status is 3 when a goal is missed.\n";

// Absolute goal in milliseconds for the month's invoicing report, used both for the in-process run
// and for the command-line run.
constexpr double MonthReportGoalMs = 500;
// The span's and the detailed report pass when their time is at most this multiple of the floor: a
// floor of 800 ms allows up to 1200 ms.
constexpr double FloorFactor = 1.5;
// Checked only when the office is SQLite.
constexpr double MarkGoalMs = 2000;
// Compared with peakMb, the process's highest resident size over the whole run.
constexpr double MemoryGoalMb = 250;

using Cell = std::variant<std::monostate, QByteArray, double>;
using Rows = std::vector<std::vector<Cell>>;

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// ru_maxrss is the process's highest resident size so far; dividing by 1024 gives megabytes when
// it is counted in kilobytes, as on Linux, so 262144 gives 256.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Binds a date as the store does on each engine: ISO text.
QByteArray isoDay(const QDate& day)
{
    // ISO form is zero-padded year-month-day, so comparing the texts orders days as dates.
    return day.toString(Qt::ISODate).toUtf8();
}

// The engine alone: runs the statement with the two days bound and keeps every value.
Rows runAlone(const Connection& connection, const QString& sql, const QDate& start,
              const QDate& end)
{
    Rows rows;
    // For SQLite the floor opens its own read-only handle on the office file, so the statement
    // runs without the store's connection or its result types.
    if (connection.engine() == Engine::SQLite) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(
                QFile::encodeName(Location::parse(connection.location()).path).constData(), &db,
                SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw Failure(Failure::FileNotFound, QStringLiteral("cannot open the office"));
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw Failure(Failure::DatabaseError, QString::fromUtf8(sqlite3_errmsg(db)));
        // SQLITE_STATIC means SQLite does not copy the bytes, so first and last must outlive every
        // step; they stay in scope until the statement is finalised below. The two placeholders
        // take the first and last day, in that order.
        const QByteArray first = isoDay(start), last = isoDay(end);
        sqlite3_bind_text(statement, 1, first.constData(), int(first.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, last.constData(), int(last.size()), SQLITE_STATIC);
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<Cell> row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                // Integers and floats both become doubles; NULL leaves the cell empty, and text or
                // blob bytes are kept with their exact length.
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    row[size_t(c)] = sqlite3_column_double(statement, c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    row[size_t(c)] =
                        QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                   sqlite3_column_bytes(statement, c));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }
    // Other engines run the statement on the program's own connection, forward-only so the driver
    // need not keep rows already read.
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(sql);
    query.addBindValue(start);
    query.addBindValue(end);
    if (!query.exec())
        throw Failure(Failure::DatabaseError, query.lastError().text());
    const int columns = query.record().count();
    while (query.next()) {
        std::vector<Cell> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const QVariant v = query.value(c);
            if (v.isNull())
                continue;
            // Strings and dates are kept as text, with dates converted through toString; every
            // other non-null value becomes a double.
            if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate)
                row[size_t(c)] = v.toString().toUtf8();
            else
                row[size_t(c)] = v.toDouble();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// libxlsxwriter alone: one row of cells per result row, in constant memory, to a file.
void writeAlone(const Rows& rows, const QString& path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Every number cell gets this two-decimal format, whatever its column.
    lxw_format* hours = workbook_add_format(book);
    format_set_num_format(hours, "#0.00");
    // Rows start at index 2 and go down one per result row; each cell takes the next column, so an
    // empty cell still uses up its column.
    lxw_row_t r = 2;
    for (const auto& row : rows) {
        lxw_col_t c = 0;
        for (const Cell& cell : row) {
            if (const auto* text = std::get_if<QByteArray>(&cell))
                worksheet_write_string(sheet, r, c, text->constData(), nullptr);
            else if (const auto* number = std::get_if<double>(&cell))
                worksheet_write_number(sheet, r, c, *number, hours);
            ++c;
        }
        ++r;
    }
    // Only closing writes the file, so a failure to write shows up here and throws.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw Failure(Failure::InvalidLocation, QStringLiteral("the floor's workbook"));
}

// One line of the results table; for the memory line, ms holds megabytes.
struct Result
{
    QString what;
    double ms = 0;
    // -1 means the job has no floor, and print then leaves the floor column empty.
    double floorMs = -1;
    // A job counts as met unless benchmark or timeCommandLine sets it otherwise.
    bool met = true;
    QString note;
};

void print(const Result& r)
{
    QString floor;
    // The ratio divides by at least 0.001 ms, so a zero floor cannot divide by zero: 300 ms over a
    // 200 ms floor prints 1.50.
    if (r.floorMs >= 0)
        floor = QStringLiteral("floor %1 ms, ratio %2")
                    .arg(r.floorMs, 0, 'f', 1)
                    .arg(r.ms / std::max(r.floorMs, 0.001), 0, 'f', 2);
    // Negative field widths pad on the right, keeping the name and floor columns left-aligned in
    // fixed widths.
    QTextStream(stdout) << QStringLiteral("%1 %2 ms  %3  %4  (%5)")
                               .arg(r.what, -44)
                               .arg(r.ms, 9, 'f', 1)
                               .arg(floor, -32)
                               .arg(r.met ? QStringLiteral("ok") : QStringLiteral("MISSED"))
                               .arg(r.note)
                        << Qt::endl;
}

// The best of `rounds` runs of the report, and the floor for the statement it ran.
Result timeReport(const QString& what, int rounds, const QString& folder,
                  const std::function<QString()>& report, Command& command, const QDate& start,
                  const QDate& end)
{
    Result r;
    r.what = what;
    // Starting at 1e300 lets the first round's time always replace it.
    r.ms = 1e300;
    QString file;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        file = report();
        r.ms = std::min(r.ms, msSince(timer));
        // The report returns the written workbook's name; an empty one ends the whole benchmark
        // with a failure.
        if (file.isEmpty())
            throw Failure(Failure::InvalidProcedureCall, what + QStringLiteral(": no workbook"));
    }
    double queryMs = 1e300, writeMs = 1e300;
    qint64 rows = 0;
    // The floor runs the statement the report's command holds, with the same two days; query and
    // write are each the best of their own rounds, so the floor may add times taken from different
    // rounds.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const Rows result = runAlone(*command.connection(), command.text(), start, end);
        queryMs = std::min(queryMs, msSince(timer));
        timer.start();
        writeAlone(result, QDir(folder).filePath(QStringLiteral("floor.xlsx")));
        writeMs = std::min(writeMs, msSince(timer));
        // The row count comes from the last round, and the workbook size from the report's last
        // file.
        rows = qint64(result.size());
    }
    r.floorMs = queryMs + writeMs;
    r.note = QStringLiteral("%1 rows; query %2 ms + write %3 ms; workbook %4 kB")
                 .arg(rows)
                 .arg(queryMs, 0, 'f', 1)
                 .arg(writeMs, 0, 'f', 1)
                 .arg(QFileInfo(file).size() / 1024);
    return r;
}

// The best of `rounds` runs of `tallyroll-admin report invoicing` over the days, each timed as a
// whole process: started, connected, written and ended.
Result timeCommandLine(int rounds, const QString& folder, const QString& location,
                       const QDate& start, const QDate& end)
{
    Result r;
    r.what = QStringLiteral("command-line invoicing report, one month");
    r.ms = 1e300;
    const QString out = QDir(folder).filePath(QStringLiteral("command-line.xlsx"));
    for (int round = 0; round < rounds; ++round) {
        QProcess admin;
        // TALLYROLL_ADMIN_PATH is a string-literal macro naming the admin program;
        // --program-folder gets the same temporary folder the in-process run uses.
        admin.setProgram(QStringLiteral(TALLYROLL_ADMIN_PATH));
        admin.setArguments(
            {QStringLiteral("report"), QStringLiteral("invoicing"), QStringLiteral("--from"),
             start.toString(Qt::ISODate), QStringLiteral("--to"), end.toString(Qt::ISODate),
             QStringLiteral("--out"), out, QStringLiteral("--program-folder"), folder, location});
        QElapsedTimer timer;
        // The timer starts before start(), so launching, connecting, writing and exiting all
        // count.
        timer.start();
        admin.start();
        // The wait gives up after 120000 ms; a timeout, a crash or a nonzero exit code throws with
        // the process's standard error.
        const bool ended = admin.waitForFinished(120000);
        const double ms = msSince(timer);
        if (!ended || admin.exitStatus() != QProcess::NormalExit || admin.exitCode() != 0)
            throw Failure(Failure::InvalidProcedureCall,
                          QStringLiteral("tallyroll-admin report failed: %1")
                              .arg(QString::fromUtf8(admin.readAllStandardError())));
        r.ms = std::min(r.ms, ms);
    }
    // Met only under the same goal as the in-process month report.
    r.met = r.ms < MonthReportGoalMs;
    r.note = QStringLiteral("whole process; workbook %1 kB; goal under %2 ms")
                 .arg(QFileInfo(out).size() / 1024)
                 .arg(MonthReportGoalMs);
    return r;
}

int benchmark(const QString& given, int rounds)
{
    QTemporaryDir folder;
    QString location = given;
    // An SQLite office is copied into the temporary folder and used from there; any other location
    // is used as given.
    if (Location::parse(given).engine == Engine::SQLite) {
        location = QDir(folder.path()).filePath(QStringLiteral("office.mdb"));
        // QFile::copy does not overwrite an existing file, and here the folder is new.
        if (!QFile::copy(Location::parse(given).path, location))
            throw Failure(Failure::FileNotFound, QStringLiteral("cannot copy %1").arg(given));
    }
    // Program and documents folders both point at the temporary folder; open requests are answered
    // true without opening anything.
    platform::setProgramFolder(folder.path());
    platform::setDocumentsFolder(folder.path());
    platform::setOpenHandler([](const QString&) { return true; });
    // Message boxes are printed to standard error and answered Ok, so no job waits for a person.
    platform::setMessageBoxHandler([](const platform::MessageBoxRequest& box) {
        QTextStream(stderr) << "message: " << box.text << Qt::endl;
        return platform::Answer::Ok;
    });
    if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), location))
        throw Failure(Failure::FileNotFound, QStringLiteral("cannot write the settings file"));

    ProgramState s;
    ProgramState::setCurrent(&s);
    globalCode::makeConnection();
    globalCode::defineCommandObjects();
    bool failed = false;
    // Any reported failure sets failed, which alone makes the run miss its goals even when every
    // time is met.
    setErrorFormHandler([&failed](const ErrorReport& report) {
        failed = true;
        QTextStream(stderr) << "failure: " << report.description << Qt::endl;
    });

    // The month before the last month with entries, and the whole ten years.
    Command span = globalCode::oneOffCommand(QStringLiteral(
        "SELECT min(\"datDate\") AS \"datFirst\", max(\"datDate\") AS \"datLast\" FROM \"Times\""));
    // One row holds the first and last entry days over the whole Times table.
    Recordset rs = span.open();
    const QDate firstDay = rs.value(QStringLiteral("datFirst")).toDate();
    const QDate lastDay = rs.value(QStringLiteral("datLast")).toDate();
    rs.close();
    // This gives the month before the last entry's month: a last entry in month M yields the first
    // to the last day of month M-1. When M is January, addMonths(-1) also moves the year back.
    const QDate monthStart = QDate(lastDay.year(), lastDay.month(), 1).addMonths(-1);
    // One month on, less one day, gives the month's last day whatever its length.
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);

    std::vector<Result> results;
    Result month = timeReport(
        QStringLiteral("invoicing report, one month"), rounds, folder.path(),
        [&] { return reportingCode::getTimeReport(monthStart, monthEnd); },
        s.commands.cmdInvoicingReport, monthStart, monthEnd);
    // The month report's goal is absolute, unlike the floor ratio used for the other reports.
    month.met = month.ms < MonthReportGoalMs;
    month.note += QStringLiteral("; goal under %1 ms").arg(MonthReportGoalMs);
    results.push_back(month);
    // Before the marking, which leaves the month without un-invoiced hours.
    results.push_back(timeCommandLine(rounds, folder.path(), location, monthStart, monthEnd));

    Result years = timeReport(
        QStringLiteral("invoicing report, ten years"), rounds, folder.path(),
        [&] { return reportingCode::getTimeReport(firstDay, lastDay); },
        s.commands.cmdInvoicingReport, firstDay, lastDay);
    // At most 1.5 times the floor: 1400 ms beside a 1000 ms floor passes, 1600 ms misses.
    years.met = years.ms <= FloorFactor * years.floorMs;
    results.push_back(years);

    Result detailed = timeReport(
        QStringLiteral("detailed activity report, one month"), rounds, folder.path(),
        [&] { return reportingCode::getDetailedTimeReport(monthStart, monthEnd, {}); },
        s.commands.cmdDetailedReport, monthStart, monthEnd);
    detailed.met = detailed.ms <= FloorFactor * detailed.floorMs;
    results.push_back(detailed);

    Result mark;
    mark.what = QStringLiteral("marking one month invoiced");
    QElapsedTimer timer;
    timer.start();
    // markRangeInvoiced returns the number of entries it marked, printed in the note; it is timed
    // once, after every report on the month.
    const qint64 marked = reportingCode::markRangeInvoiced(monthStart, monthEnd);
    mark.ms = msSince(timer);
    // On a server engine the marking is timed but always counts as met.
    mark.met = s.cnnMain.engine() != Engine::SQLite || mark.ms < MarkGoalMs;
    mark.note =
        QStringLiteral("%1 entries; goal under %2 ms on SQLite").arg(marked).arg(MarkGoalMs);
    results.push_back(mark);

    Result memory;
    memory.what = QStringLiteral("peak memory of the run (MB)");
    // The memory line puts megabytes into ms, so print shows them in the time column.
    memory.ms = peakMb();
    memory.met = memory.ms < MemoryGoalMb;
    memory.note = QStringLiteral("goal under %1 MB").arg(MemoryGoalMb);
    results.push_back(memory);

    QTextStream(stdout) << "month " << monthStart.toString(Qt::ISODate) << " to "
                        << monthEnd.toString(Qt::ISODate) << ", ten years "
                        << firstDay.toString(Qt::ISODate) << " to " << lastDay.toString(Qt::ISODate)
                        << Qt::endl;
    for (const Result& r : results)
        print(r);
    s.cnnMain.close();
    ProgramState::setCurrent(nullptr);
    // allMet needs no reported failure and every Result met.
    const bool allMet = !failed && std::all_of(results.begin(), results.end(),
                                               [](const Result& r) { return r.met; });
    QTextStream(stdout) << (allMet ? "All goals met." : "Some goals were missed.") << Qt::endl;
    return allMet ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    // The application object is made first because runBenchmark reads the arguments through
    // QCoreApplication.
    gui::Application app(argc, argv);
    return bench::runBenchmark(Program, Usage, benchmark);
}
