#pragma once
// Small pieces shared by the benchmark programs.

#include "errors/failure.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <random>

namespace bench {

// A fixed random sequence: the raw output of std::mt19937 is the same everywhere, so one seed
// always gives the same office and the same sample of queries.
class Dice
{
public:
    explicit Dice(quint32 seed)
        : m_engine(seed)
    {}
    int below(int n) { return int(m_engine() % quint32(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937 m_engine;
};

inline int fail(const char* program, const QString& message)
{
    QTextStream(stderr) << program << ": " << message.simplified() << Qt::endl;
    return 1;
}

// What a screen's benchmark does with its command line "<location> [--rounds N]" (bench/run gives
// every program the same): the usage for none or --help, else benchmark(location, rounds), with a
// failure reported in one line. The application object is made by the caller.
inline int runBenchmark(const char* program, const char* usage,
                        const std::function<int(const QString& location, int rounds)>& benchmark)
{
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help"))) {
        QTextStream(args.isEmpty() ? stderr : stdout) << usage;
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
                return fail(program, QStringLiteral("--rounds needs a positive number."));
        } else if (location.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            location = a;
        } else {
            return fail(program, QStringLiteral("unexpected argument %1").arg(a));
        }
    }
    try {
        return benchmark(location, rounds);
    } catch (const Failure& f) {
        return fail(program, f.description());
    }
}

} // namespace bench
