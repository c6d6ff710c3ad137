// tallyroll-bench-options: the options screen's heavy work on a large office (made by
// tallyroll-bench-generate): the backup copy beside `cp` of the same file, the integrity check
// of the copy, and the export of every record beside libxlsxwriter alone writing the same cells.
// The office itself is never written: the benchmark works on a copy of it in a temporary folder,
// made by the timed `cp`.

#include "admin/backup.h"
#include "bench/bench_support.h"
#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "reporting/exportAll.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"
#include "store/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// Times three jobs on one SQLite office, working only on copies inside a temporary folder. First
// comes the export of every record through the program's own reporting code, beside a direct
// libxlsxwriter writer of the same four tables. Then come `cp` of the file, the engine's online
// backup copy and its integrity check, each the best of the given rounds, and one whole backup
// with its naming. benchmark runs them in that order, so the export's memory peak is read before
// any copies run. It wires a ProgramState and a settings file naming the copy before the program's
// connection is made. Each result is printed with its goal marked.
const char* const Program = "tallyroll-bench-options";

const char* const Usage =
    "Usage: tallyroll-bench-options LOCATION [--rounds N]\n"
    "\n"
    "Times the backup of the office database at LOCATION (an SQLite file; it is only read): the\n"
    "engine's online backup beside `cp` of the same file, and the integrity check of the copy.\n"
    "Each runs --rounds times (3 unless given); the best counts.\n"
    "\n"
    "Then exports every record as the options screen does, beside libxlsxwriter alone (constant\n"
    "memory) writing the same cells read with the engine's own interface, once each.\n"
    "\n"
    "Goals: the backup copy under 3 times the time of `cp`; the export within 1.5 times\n"
    "libxlsxwriter alone and under 150 MB of peak memory. The exit status is 3 when a goal is\n"
    "missed.\n";

constexpr double CopyGoalRatio = 3.0;
constexpr double ExportGoalRatio = 1.5;
constexpr double ExportGoalMegabytes = 150.0;

// The four tables written with libxlsxwriter alone, read with SQLite's own interface: the same
// cells as the export (numbers, texts, dates, truth values, amounts).
void writeWithLibxlsxwriter(const QString& database, const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    lxw_workbook_options options{};
    // Constant-memory mode flushes each row once the next one begins, so cells must go out
    // strictly row by row and left to right, as the loops below write them.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "m/d/yyyy");
    // Each table becomes a worksheet of the same name, in this fixed order.
    for (const char* table : {"Project Details", "Times", "User Details", "Users Logged In"}) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, table);
        sqlite3_stmt* st = nullptr;
        // The table name is wrapped in double quotes because three of the four contain a space;
        // the statement reads every column in table order.
        sqlite3_prepare_v2(db, (QByteArray("SELECT * FROM \"") + table + "\"").constData(), -1, &st,
                           nullptr);
        const int columns = sqlite3_column_count(st);
        lxw_row_t row = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The header row of column names is written only when the first result row arrives, so
            // an empty table leaves its sheet blank; data then starts at row 1.
            if (row == 0) {
                for (int c = 0; c < columns; ++c)
                    worksheet_write_string(sheet, 0, lxw_col_t(c), sqlite3_column_name(st, c),
                                           nullptr);
                row = 1;
            }
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(st, c);
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: {
                    const sqlite3_int64 v = sqlite3_column_int64(st, c);
                    // The column name's three-letter prefix picks the cell: "bln" integers become
                    // true or false cells, "cur" integers are divided by 10000 (125000 is written
                    // as 12.5), and any other integer is written as it is.
                    if (std::strncmp(name, "bln", 3) == 0)
                        worksheet_write_boolean(sheet, row, lxw_col_t(c), int(v), nullptr);
                    else
                        worksheet_write_number(
                            sheet, row, lxw_col_t(c),
                            std::strncmp(name, "cur", 3) == 0 ? double(v) / 10000.0 : double(v),
                            nullptr);
                    break;
                }
                case SQLITE_FLOAT:
                    worksheet_write_number(sheet, row, lxw_col_t(c), sqlite3_column_double(st, c),
                                           nullptr);
                    break;
                case SQLITE_TEXT: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    // Texts in "dat" columns are read as year-month-day digits and written with
                    // the m/d/yyyy format; the time fields stay zero from the empty initialiser.
                    // Other texts go out as plain strings.
                    if (std::strncmp(name, "dat", 3) == 0) {
                        lxw_datetime day{};
                        std::sscanf(text, "%d-%d-%d", &day.year, &day.month, &day.day);
                        worksheet_write_datetime(sheet, row, lxw_col_t(c), &day, date);
                    } else {
                        worksheet_write_string(sheet, row, lxw_col_t(c), text, nullptr);
                    }
                    break;
                }
                // NULL and blob values leave their cell empty.
                default:
                    break;
                }
            }
            ++row;
        }
        sqlite3_finalize(st);
    }
    // The workbook file is only complete once closed, so this call falls inside the caller's timed
    // span.
    workbook_close(book);
    sqlite3_close(db);
}

// Runs act the given number of times and returns the fastest in milliseconds; starting at 1e300
// lets the first round always replace it, so rounds of 40.2, 38.7 and 45.0 ms give 38.7.
// runBenchmark only passes rounds of 1 or more.
double bestOf(int rounds, const std::function<void()>& act)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        act();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void copyWithCp(const QString& from, const QString& to)
{
    // Removing the target first makes each round create a new file instead of writing over the
    // last one.
    QFile::remove(to);
    QProcess cp;
    cp.start(QStringLiteral("cp"), {from, to});
    // A wait of -1 has no time limit; a process that never starts, or cp ending with a nonzero
    // status, throws.
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        throw Failure(Failure::FileNotFound, QStringLiteral("cp %1 %2 failed").arg(from, to));
}

// ru_maxrss is the highest resident size the process has reached so far and never goes down, so
// one reading covers everything run before it; divided by 1024 it gives megabytes when counted in
// kilobytes, as on Linux.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int benchmark(const QString& location, int rounds)
{
    // Only an SQLite office is a plain file that cp and the online backup can copy; any other
    // engine throws before anything is made.
    if (Location::parse(location).engine != Engine::SQLite)
        throw Failure(Failure::InvalidLocation,
                      QStringLiteral("the backup benchmark needs an SQLite office (a server "
                                     "database is dumped by pg_dump itself)"));
    QTemporaryDir folder;
    const QString office = QDir(folder.path()).filePath(QStringLiteral("office.mdb"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy.mdb"));
    // The reported size is the original file's, in decimal megabytes.
    const double megabytes = double(QFileInfo(location).size()) / 1e6;

    // Each once to warm the caches, then timed.
    copyWithCp(location, office);
    // The export first, as the options screen makes it, on the copy, so that the peak memory is
    // its own; then libxlsxwriter alone.
    QTemporaryDir documents;
    // Program and documents folders point into the temporary folders, and the open handler answers
    // true without opening anything.
    platform::setProgramFolder(folder.path());
    platform::setDocumentsFolder(documents.path());
    platform::setOpenHandler([](const QString&) { return true; });
    // The default settings' DatabaseLoc is set to the copy before makeConnection runs.
    if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), office))
        throw Failure(Failure::FileNotFound, QStringLiteral("cannot write the settings file"));
    // desk stays current for the export and is detached with setCurrent(nullptr) once its
    // connection is closed; security wiring, connection and command objects are set up on it in
    // that order.
    ProgramState desk;
    ProgramState::setCurrent(&desk);
    securityCode::wireProgramState(desk);
    globalCode::makeConnection();
    globalCode::defineCommandObjects();
    // The peak before the export is printed beside the one after it, since ru_maxrss holds the
    // maximum of the whole run so far.
    const double before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    const QString exported = reportingCode::exportAllRecords();
    const double exportMs = double(timer.nsecsElapsed()) / 1e6;
    const double exportPeak = peakMegabytes();
    // The program's connection is closed before the direct writer opens the same file.
    desk.cnnMain.close();
    ProgramState::setCurrent(nullptr);
    timer.restart();
    writeWithLibxlsxwriter(office, QDir(documents.path()).filePath(QStringLiteral("alone.xlsx")));
    const double aloneMs = double(timer.nsecsElapsed()) / 1e6;
    // An export of 1200 ms beside 1000 ms alone gives 1.2, under the 1.5 goal.
    const double exportRatio = exportMs / aloneMs;
    // The export goal also needs a non-empty name returned by exportAllRecords and a peak under
    // ExportGoalMegabytes.
    const bool exportMet =
        !exported.isEmpty() && exportRatio < ExportGoalRatio && exportPeak < ExportGoalMegabytes;

    // cp of the original onto office is timed here, after the export; each round replaces the file
    // the export read.
    const double cpMs = bestOf(rounds, [&] { copyWithCp(location, office); });
    // One untimed online copy runs before the timed rounds, matching the warm-up cp; each timed
    // round removes the previous copy first, so it starts with no file at the target.
    adminCode::copySQLite(office, copy, std::chrono::milliseconds(10000));
    const double backupMs = bestOf(rounds, [&] {
        QFile::remove(copy);
        adminCode::copySQLite(office, copy, std::chrono::milliseconds(10000));
    });
    QString integrity;
    // integrity keeps the last round's answer, which must be exactly "ok" or the run throws with
    // that text.
    const double checkMs = bestOf(rounds, [&] { integrity = adminCode::sqliteIntegrity(copy); });
    if (integrity != QLatin1String("ok"))
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("the copy failed its check: %1").arg(integrity));
    // The whole backup as the screen makes it: copy, check and naming.
    QFile::remove(copy);
    double wholeMs = 0;
    {
        QElapsedTimer timer;
        timer.start();
        // backupSQLite reports the copy it made, which is deleted only after the timer is read, so
        // the deletion is not counted.
        const adminCode::BackupResult made =
            adminCode::backupSQLite(office, QDate(2003, 3, 5), std::chrono::milliseconds(10000));
        wholeMs = double(timer.nsecsElapsed()) / 1e6;
        QFile::remove(made.copy);
    }

    // A backup of 90 ms beside cp of 40 ms gives 2.25, under the goal of 3.
    const double ratio = backupMs / cpMs;
    // The run is met only when both the copy ratio and every export goal hold; this one flag also
    // marks the backup line below.
    const bool met = ratio < CopyGoalRatio && exportMet;
    QTextStream out(stdout);
    out << QStringLiteral("database file                      %1 MB\n").arg(megabytes, 9, 'f', 1);
    out << QStringLiteral("cp of the file                     %1 ms\n").arg(cpMs, 9, 'f', 1);
    out << QStringLiteral("online backup copy                 %1 ms  %2x cp, goal under %3x  %4\n")
               .arg(backupMs, 9, 'f', 1)
               .arg(ratio, 0, 'f', 2)
               .arg(CopyGoalRatio)
               .arg(met ? QStringLiteral("ok") : QStringLiteral("MISSED"));
    out << QStringLiteral("integrity check of the copy        %1 ms\n").arg(checkMs, 9, 'f', 1);
    out << QStringLiteral("whole backup (copy, check, name)   %1 ms\n").arg(wholeMs, 9, 'f', 1);
    out << QStringLiteral("export of all records              %1 ms  %2x libxlsxwriter alone, "
                          "goal under %3x\n")
               .arg(exportMs, 9, 'f', 1)
               .arg(exportRatio, 0, 'f', 2)
               .arg(ExportGoalRatio);
    out << QStringLiteral("libxlsxwriter alone, same cells    %1 ms\n").arg(aloneMs, 9, 'f', 1);
    out << QStringLiteral("peak memory after the export       %1 MB  (%2 MB before it), goal "
                          "under %3 MB  %4\n")
               .arg(exportPeak, 9, 'f', 1)
               .arg(before, 0, 'f', 1)
               .arg(ExportGoalMegabytes)
               .arg(exportMet ? QStringLiteral("ok") : QStringLiteral("MISSED"));
    out << (met ? "All goals met." : "Some goals were missed.") << Qt::endl;
    // Status 3 marks a missed goal; a Failure thrown above reaches runBenchmark, which returns 1.
    return met ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // runBenchmark reads the arguments through QCoreApplication, so the application object is made
    // first.
    return bench::runBenchmark(Program, Usage, benchmark);
}
