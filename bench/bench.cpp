// tallyroll-bench: times the program's own queries on a large office (made by
// tallyroll-bench-generate) beside the same SQL run by the engine's own shell (sqlite3 or psql),
// and prints both times and their ratio.
//
// The program's side goes the way the program goes: a program state, the connection made from
// the settings file's DatabaseLoc (globalCode::makeConnection), the command catalogue
// (defineCommandObjects) and the query executor (getRecordset), which copies every row into a
// record set; every value of every row is then read. The shell's side runs the command's
// statement with the same values written in as literals, its output thrown away. Each side runs
// a measurement several times and the best run counts.

#include "bench/bench_support.h"
#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "settings/iniCode.h"
#include "store/commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace {

const char* const Program = "tallyroll-bench";

const char* const Usage =
    "Usage: tallyroll-bench LOCATION [--rounds N] [--day-queries N]\n"
    "\n"
    "Times, on the office database at LOCATION (made by tallyroll-bench-generate):\n"
    "  cmdTimesByUserDate for one day (N different user/day pairs, 1000 unless given; the mean\n"
    "  per query), cmdInvoicingReport for one month and for the ten years, and reading all of\n"
    "  Times into a record set (in a process of its own, whose peak memory is reported),\n"
    "each beside the same SQL run by sqlite3 or psql. Each measurement runs --rounds times\n"
    "(3 unless given) on each side and the best round counts.\n"
    "\n"
    "Goals: every ratio at most 1.5; the one-day query under 1 ms on SQLite; the record set of\n"
    "all of Times under 400 MB peak memory. The exit status is 3 when a goal is missed.\n";

constexpr double RatioGoal = 1.5;
constexpr double DayGoalMs = 1.0;
constexpr double MemoryGoalMB = 400.0;

// ---- the SQL as the engine's shell gets it -----------------------------------------------------

QString literal(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default: {
        QString text = v.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// The statement with each ? replaced, in order, by the literal of its value. The catalogue's
// statements hold no ? other than their parameters.
QString withLiterals(const QString& sql, const QVariantList& values)
{
    QString out;
    int next = 0;
    for (const QChar ch : sql) {
        if (ch == QLatin1Char('?')) {
            if (next >= values.size())
                throw Failure(Failure::InvalidValue, QStringLiteral("too few values for ") + sql);
            out += literal(values.at(next++));
        } else {
            out += ch;
        }
    }
    if (next != values.size())
        throw Failure(Failure::InvalidValue, QStringLiteral("too many values for ") + sql);
    return out;
}

// ---- the engine's shell -------------------------------------------------------------------------

struct Shell
{
    Engine engine;
    Location location;
    QString scratch; // a folder for scripts

    // Runs a script of statements; returns the milliseconds from start to end of the shell.
    // With countRows the output is kept and its lines (one per row) are counted instead.
    double run(const QStringList& statements, qint64* countRows = nullptr) const
    {
        const QString script = QDir(scratch).filePath(QStringLiteral("script.sql"));
        {
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Failure(Failure::FileNotFound, QStringLiteral("cannot write ") + script);
            for (const QString& s : statements)
                f.write(s.toUtf8() + ";\n");
        }
        const QString output = QDir(scratch).filePath(QStringLiteral("output.txt"));
        QProcess p;
        if (engine == Engine::SQLite) {
            p.setProgram(QStringLiteral("sqlite3"));
            p.setArguments({QStringLiteral("-batch"), QStringLiteral("-bail"), location.path});
            p.setStandardInputFile(script);
        } else {
            p.setProgram(QStringLiteral("psql"));
            p.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                            QStringLiteral("-t"), QStringLiteral("-v"),
                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                            location.toString(), QStringLiteral("-f"), script});
        }
        p.setStandardOutputFile(countRows ? output : QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        p.start();
        if (!p.waitForStarted(30000))
            throw Failure(Failure::FileNotFound,
                          QStringLiteral("cannot start %1: %2").arg(p.program(), p.errorString()));
        p.waitForFinished(-1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !errors.isEmpty())
            throw Failure(Failure::DatabaseError,
                          QStringLiteral("%1 failed: %2").arg(p.program(), errors));
        if (countRows) {
            QFile f(output);
            if (!f.open(QIODevice::ReadOnly))
                throw Failure(Failure::FileNotFound, QStringLiteral("cannot read ") + output);
            qint64 lines = 0;
            while (!f.atEnd()) {
                const QByteArray block = f.read(1 << 20);
                lines += block.count('\n');
            }
            *countRows = lines;
            f.remove();
        }
        return ms;
    }
};

// ---- the program's side -------------------------------------------------------------------------

// Reads every value of every row, as a screen or a report would, and counts the rows.
qint64 readAll(Recordset& rs)
{
    qint64 rows = 0;
    qint64 touched = 0;
    const int fields = rs.fieldCount();
    for (; !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < fields; ++i)
            touched += rs.value(i).isNull() ? 0 : 1;
        ++rows;
    }
    if (touched < 0) // keeps the reads from being optimised away
        QTextStream(stdout) << touched;
    return rows;
}

// Runs a command through the query executor `times` times with each set of values in turn;
// returns the milliseconds taken.
double runProgram(Command& command, const std::vector<QVariantList>& values, qint64* rows)
{
    QElapsedTimer timer;
    timer.start();
    qint64 total = 0;
    for (const QVariantList& v : values) {
        for (int i = 0; i < v.size(); ++i)
            command.setParameter(i, v.at(i));
        Recordset rs = globalCode::getRecordset(command);
        total += readAll(rs);
        rs.close();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (rows)
        *rows = total;
    return ms;
}

// The process's peak and current resident memory, in kB, from /proc/self/status.
qint64 statusKB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Connects a program state the way start-up does: a settings file in a program folder of its
// own names the database.
void connectDesk(const QString& location, const QString& programFolder)
{
    platform::setProgramFolder(programFolder);
    if (!iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), location))
        throw Failure(Failure::FileNotFound, QStringLiteral("cannot write the settings file"));
    globalCode::makeConnection();
    globalCode::defineCommandObjects();
}

const QString AllTimes = QStringLiteral("SELECT * FROM \"Times\"");

// The child process that reads all of Times into one record set: prints milliseconds, rows,
// the resident memory before the query and the peak after it (kB).
int allTimesChild(const QString& location)
{
    QTemporaryDir folder;
    ProgramState programState;
    DeskScope desk(programState);
    try {
        connectDesk(location, folder.path());
        const qint64 before = statusKB("VmRSS");
        Command command =
            globalCode::oneOffCommand(AllTimes, QStringLiteral("Times"), QStringLiteral("lngID"));
        QElapsedTimer timer;
        timer.start();
        Recordset rs = globalCode::getRecordset(command);
        const qint64 rows = readAll(rs);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const qint64 peak = statusKB("VmHWM");
        rs.close();
        QTextStream(stdout) << ms << ' ' << rows << ' ' << before << ' ' << peak << Qt::endl;
    } catch (const Failure& f) {
        return bench::fail(Program, f.description());
    }
    return 0;
}

struct Result
{
    QString what;
    double program = 0; // ms per run
    double engine = 0;
    QString note;
    bool met = true;
};

void print(const Result& r)
{
    const double ratio = r.engine > 0 ? r.program / r.engine : 0;
    QTextStream(stdout) << QStringLiteral("%1 %2 ms %3 ms %4  %5%6")
                               .arg(r.what, -38)
                               .arg(r.program, 10, 'f', 3)
                               .arg(r.engine, 10, 'f', 3)
                               .arg(ratio, 6, 'f', 2)
                               .arg(r.met ? QStringLiteral("ok") : QStringLiteral("MISSED"))
                               .arg(r.note.isEmpty() ? QString() : QStringLiteral("  ") + r.note)
                        << Qt::endl;
}

int benchmark(const QString& location, int rounds, int dayQueries)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return bench::fail(Program, QStringLiteral("no temporary folder"));
    ProgramState programState;
    DeskScope desk(programState);
    connectDesk(location, folder.path());
    ProgramState& s = state();
    Commands& k = s.commands;
    const Shell shell{s.cnnMain.engine(), Location::parse(location), folder.path()};

    // The office's users and the span of its entries.
    std::vector<qint32> users;
    QDate first;
    QDate last;
    qint64 entries = 0;
    {
        Command ids =
            globalCode::oneOffCommand(QStringLiteral("SELECT \"lngUserID\" FROM \"User Details\""));
        for (Recordset rs = ids.open(); !rs.eof(); rs.moveNext())
            users.push_back(rs.value(0).toInt());
        Command span = globalCode::oneOffCommand(QStringLiteral(
            "SELECT min(\"datDate\") AS \"datFirst\", max(\"datDate\") AS \"datLast\", count(*) "
            "AS \"lngCount\" FROM \"Times\""));
        Recordset rs = span.open();
        first = rs.value(QStringLiteral("datFirst")).toDate();
        last = rs.value(QStringLiteral("datLast")).toDate();
        entries = rs.value(QStringLiteral("lngCount")).toLongLong();
    }
    if (users.empty() || !first.isValid() || entries == 0)
        return bench::fail(Program, QStringLiteral("the database holds no office to measure"));
    QTextStream(stdout) << "Office: " << users.size() << " users, " << entries
                        << " time entries from " << first.toString(Qt::ISODate) << " to "
                        << last.toString(Qt::ISODate) << "; engine "
                        << (shell.engine == Engine::SQLite ? "SQLite" : "PostgreSQL")
                        << "; best of " << rounds << " rounds." << Qt::endl
                        << QStringLiteral("%1 %2    %3    %4")
                               .arg(QString(), -38)
                               .arg(QStringLiteral("program"), 10)
                               .arg(QStringLiteral("engine alone"), 10)
                               .arg(QStringLiteral("ratio"))
                        << Qt::endl;

    std::vector<Result> results;
    // Measures one command with a list of value sets on both sides; per-run times.
    auto measure = [&](const QString& what, Command& command,
                       const std::vector<QVariantList>& values) {
        QStringList statements;
        for (const QVariantList& v : values)
            statements << withLiterals(command.text(), v);
        // Both sides must do the same work: compare the rows, and warm the caches.
        qint64 programRows = 0;
        qint64 shellRows = 0;
        runProgram(command, values, &programRows);
        shell.run(statements, &shellRows);
        if (programRows != shellRows)
            throw Failure(Failure::InvalidValue,
                          QStringLiteral("%1: the program read %2 rows, the shell printed %3")
                              .arg(what)
                              .arg(programRows)
                              .arg(shellRows));
        double bestProgram = 1e300;
        double bestShell = 1e300;
        for (int r = 0; r < rounds; ++r) {
            bestProgram = std::min(bestProgram, runProgram(command, values, nullptr));
            bestShell = std::min(bestShell, shell.run(statements));
        }
        Result result;
        result.what = what;
        result.program = bestProgram / double(values.size());
        result.engine = bestShell / double(values.size());
        result.note = QStringLiteral("%1 rows per run")
                          .arg(double(programRows) / double(values.size()), 0, 'f', 1);
        result.met = result.program <= RatioGoal * result.engine;
        return result;
    };

    // 1. The timesheet's day list, for many different users and days.
    {
        bench::Dice dice(4242);
        std::vector<QVariantList> pairs;
        const int span = int(first.daysTo(last)) + 1;
        for (int i = 0; i < dayQueries; ++i)
            pairs.push_back(
                {users[size_t(dice.below(int(users.size())))], first.addDays(dice.below(span))});
        Result r = measure(QStringLiteral("cmdTimesByUserDate, one day (mean)"),
                           k.cmdTimesByUserDate, pairs);
        if (shell.engine == Engine::SQLite && r.program >= DayGoalMs) {
            r.met = false;
            r.note += QStringLiteral("; goal under %1 ms").arg(DayGoalMs);
        }
        print(r);
        results.push_back(r);
    }

    // 2. The invoicing report for one month (three months back) and for the whole span.
    {
        const QDate monthStart = QDate(last.year(), last.month(), 1).addMonths(-3);
        const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
        std::vector<QVariantList> month(10, QVariantList{monthStart, monthEnd});
        Result r =
            measure(QStringLiteral("cmdInvoicingReport, one month"), k.cmdInvoicingReport, month);
        print(r);
        results.push_back(r);
        std::vector<QVariantList> all(1, QVariantList{first, last});
        r = measure(QStringLiteral("cmdInvoicingReport, all ten years"), k.cmdInvoicingReport, all);
        print(r);
        results.push_back(r);
    }

    // 3. All of Times into one record set, each run in a process of its own for its peak memory.
    {
        Result r;
        r.what = QStringLiteral("all of Times through a record set");
        double bestProgram = 1e300;
        double bestShell = 1e300;
        qint64 peakKB = 0;
        qint64 baseKB = 0;
        for (int round = 0; round <= rounds; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--all-times-child"), location});
            child.waitForFinished(-1);
            const QStringList parts = QString::fromUtf8(child.readAllStandardOutput())
                                          .simplified()
                                          .split(QLatin1Char(' '));
            if (child.exitCode() != 0 || parts.size() != 4)
                throw Failure(Failure::DatabaseError,
                              QStringLiteral("the record set process failed: %1")
                                  .arg(QString::fromUtf8(child.readAllStandardError())));
            if (parts.at(1).toLongLong() != entries)
                throw Failure(Failure::InvalidValue,
                              QStringLiteral("the record set held %1 rows of %2")
                                  .arg(parts.at(1))
                                  .arg(entries));
            const double shellMs = shell.run({AllTimes});
            if (round == 0)
                continue; // warming the caches
            bestProgram = std::min(bestProgram, parts.at(0).toDouble());
            bestShell = std::min(bestShell, shellMs);
            baseKB = std::max(baseKB, parts.at(2).toLongLong());
            peakKB = std::max(peakKB, parts.at(3).toLongLong());
        }
        r.program = bestProgram;
        r.engine = bestShell;
        const double peakMB = double(peakKB) / 1024.0;
        r.met = r.program <= RatioGoal * r.engine && peakMB < MemoryGoalMB;
        r.note = QStringLiteral("%1 rows; peak memory %2 MB (%3 MB before the query), goal "
                                "under %4 MB")
                     .arg(entries)
                     .arg(peakMB, 0, 'f', 1)
                     .arg(double(baseKB) / 1024.0, 0, 'f', 1)
                     .arg(MemoryGoalMB);
        print(r);
        results.push_back(r);
    }

    const bool allMet =
        std::all_of(results.begin(), results.end(), [](const Result& r) { return r.met; });
    QTextStream(stdout) << (allMet ? "All goals met." : "Some goals were missed.") << Qt::endl;
    return allMet ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--all-times-child"))
        return allTimesChild(args.at(1));
    if (args.isEmpty() || args.contains(QStringLiteral("--help"))) {
        QTextStream(args.isEmpty() ? stderr : stdout) << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    QString location;
    int rounds = 3;
    int dayQueries = 1000;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if ((a == QLatin1String("--rounds") || a == QLatin1String("--day-queries")) &&
            i + 1 < args.size()) {
            bool ok = false;
            const int n = args.at(++i).toInt(&ok);
            if (!ok || n < 1)
                return bench::fail(Program, a + QStringLiteral(" needs a positive number."));
            (a == QLatin1String("--rounds") ? rounds : dayQueries) = n;
        } else if (location.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            location = a;
        } else {
            return bench::fail(Program, QStringLiteral("unexpected argument %1").arg(a));
        }
    }
    try {
        return benchmark(location, rounds, dayQueries);
    } catch (const Failure& f) {
        return bench::fail(Program, f.description());
    }
}
