// tallyroll-bench-options: the options screen's heavy work on a large office (made by
// tallyroll-bench-generate): the backup copy beside `cp` of the same file, and the integrity check
// of the copy. The office itself is never written: the benchmark works on a copy of it in a
// temporary folder, made by the timed `cp`.

#include "admin/backup.h"
#include "bench/bench_support.h"
#include "errors/failure.h"
#include "store/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sys/resource.h>

namespace {

const char* const Program = "tallyroll-bench-options";

const char* const Usage =
    "Usage: tallyroll-bench-options LOCATION [--rounds N]\n"
    "\n"
    "Times the backup of the office database at LOCATION (an SQLite file; it is only read): the\n"
    "engine's online backup beside `cp` of the same file, and the integrity check of the copy.\n"
    "Each runs --rounds times (3 unless given); the best counts.\n"
    "\n"
    "Goal: the backup copy under 3 times the time of `cp`. The exit status is 3 when it is\n"
    "missed.\n";

constexpr double CopyGoalRatio = 3.0;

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
    QFile::remove(to);
    QProcess cp;
    cp.start(QStringLiteral("cp"), {from, to});
    if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
        throw Failure(Failure::FileNotFound, QStringLiteral("cp %1 %2 failed").arg(from, to));
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int benchmark(const QString& location, int rounds)
{
    if (Location::parse(location).engine != Engine::SQLite)
        throw Failure(Failure::InvalidLocation,
                      QStringLiteral("the backup benchmark needs an SQLite office (a server "
                                     "database is dumped by pg_dump itself)"));
    QTemporaryDir folder;
    const QString office = QDir(folder.path()).filePath(QStringLiteral("office.mdb"));
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy.mdb"));
    const double megabytes = double(QFileInfo(location).size()) / 1e6;

    // Each once to warm the caches, then timed.
    copyWithCp(location, office);
    const double cpMs = bestOf(rounds, [&] { copyWithCp(location, office); });
    adminCode::copySQLite(office, copy, std::chrono::milliseconds(10000));
    const double backupMs = bestOf(rounds, [&] {
        QFile::remove(copy);
        adminCode::copySQLite(office, copy, std::chrono::milliseconds(10000));
    });
    QString integrity;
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
        const adminCode::BackupResult made =
            adminCode::backupSQLite(office, QDate(2003, 3, 5), std::chrono::milliseconds(10000));
        wholeMs = double(timer.nsecsElapsed()) / 1e6;
        QFile::remove(made.copy);
    }

    const double ratio = backupMs / cpMs;
    const bool met = ratio < CopyGoalRatio;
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
    out << QStringLiteral("peak memory                        %1 MB\n")
               .arg(peakMegabytes(), 9, 'f', 1);
    out << (met ? "All goals met." : "Some goals were missed.") << Qt::endl;
    return met ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help"))) {
        QTextStream(args.isEmpty() ? stderr : stdout) << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    QString location;
    int rounds = 3;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--rounds") && i + 1 < args.size()) {
            bool ok = false;
            rounds = args.at(++i).toInt(&ok);
            if (!ok || rounds < 1)
                return bench::fail(Program, QStringLiteral("--rounds needs a positive number."));
        } else if (location.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            location = a;
        } else {
            return bench::fail(Program, QStringLiteral("unexpected argument %1").arg(a));
        }
    }
    try {
        return benchmark(location, rounds);
    } catch (const Failure& f) {
        return bench::fail(Program, f.description());
    }
}
