#pragma once
// The log a desk keeps of its work, one line per step, each line on the disk before the next
// step begins. A desk writes "B" (begun) before an operation and "C" (committed) once the
// database has it, or "F" (refused, with the program's message) or "E" (an error the program did
// not handle). A desk killed outright leaves at most one operation begun and not ended: the
// checker accepts the database with or without that one.
//
// Line: run <TAB> seq <TAB> phase <TAB> kind <TAB> fields separated by tabs. Texts written by the
// desks hold no tabs or line breaks.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

class DeskLog
{
public:
    // Opens (appends to) the log; raises std::runtime_error when it cannot.
    explicit DeskLog(const QString& path);
    // Writes one line and waits until it is on the disk.
    void write(int run, int seq, QChar phase, const QString& kind, const QStringList& fields = {});

private:
    QFile m_file;
};

struct LogLine
{
    int run = 0;
    int seq = 0;
    QChar phase;
    QString kind;
    QStringList fields;
};

// Every complete line of a log; a torn last line (the desk killed while writing it) is left out.
QList<LogLine> readLog(const QString& path);
