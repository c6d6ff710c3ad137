/*
 * Writes a desk's steps as tab-separated lines, each forced to the disk before write returns, and
 * reads them back. A DeskLog keeps one file open for appending; readLog opens the file separately
 * and returns an empty list when it cannot be opened.
 */
#include "soak/deskLog.h"

#include <stdexcept>
#include <unistd.h>

DeskLog::DeskLog(const QString& path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("cannot open the desk log " + path.toStdString());
}

void DeskLog::write(int run, int seq, QChar phase, const QString& kind, const QStringList& fields)
{
    QStringList parts{QString::number(run), QString::number(seq), QString(phase), kind};
    parts += fields;
    const QByteArray line = parts.join(QLatin1Char('\t')).toUtf8() + '\n';
    // Qt's flush only hands the buffer to the system; fsync waits for the disk, so a line reported
    // written survives a kill. A short write, or either call failing, raises.
    if (m_file.write(line) != line.size() || !m_file.flush() || ::fsync(m_file.handle()) != 0)
        throw std::runtime_error("cannot write the desk log " + m_file.fileName().toStdString());
}

QList<LogLine> readLog(const QString& path)
{
    QList<LogLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break; // no line break: torn by a kill
        const QStringList parts =
            QString::fromUtf8(all.mid(start, end - start)).split(QLatin1Char('\t'));
        start = end + 1;
        // A malformed line is skipped, not fatal: for example run, seq, "BC", kind has a
        // two-letter phase and is dropped.
        if (parts.size() < 4 || parts.at(2).size() != 1)
            continue;
        LogLine line;
        line.run = parts.at(0).toInt();
        line.seq = parts.at(1).toInt();
        line.phase = parts.at(2).at(0);
        line.kind = parts.at(3);
        line.fields = parts.mid(4);
        lines << line;
    }
    return lines;
}
