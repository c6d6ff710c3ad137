#pragma once
// Small pieces shared by the benchmark programs.

#include <QString>
#include <QTextStream>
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

} // namespace bench
