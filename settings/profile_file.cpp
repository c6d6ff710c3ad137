#include "settings/profile_file.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

namespace profile {
namespace {

// The forms a settings file is found in: plain text (UTF-8, the system's code page here), or
// with a byte-order mark in UTF-8 or UTF-16 of either byte order. A file is written back in the
// form it was read in.
enum class Encoding { Plain, Utf8Bom, Utf16LE, Utf16BE };

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr char Utf16LEBom[] = "\xFF\xFE";
constexpr char Utf16BEBom[] = "\xFE\xFF";

// One line of the file, as UTF-8 text (or the file's own bytes when it has no byte-order mark),
// with the line end it had: "\n", "\r\n", "\r", or nothing on a last line without one.
struct Line
{
    QByteArray text;
    QByteArray end;
};

struct Contents
{
    bool exists = false;
    Encoding encoding = Encoding::Plain;
    QByteArray newLine = "\n"; // for lines added: the first line end the file has
    QList<Line> lines;
};

QByteArray decodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return QString(decoder(bytes)).toUtf8();
}

Contents parse(const QByteArray& raw)
{
    Contents c;
    c.exists = true;
    QByteArray body;
    if (raw.startsWith(Utf8Bom)) {
        c.encoding = Encoding::Utf8Bom;
        body = raw.mid(3);
    } else if (raw.startsWith(Utf16LEBom)) {
        c.encoding = Encoding::Utf16LE;
        body = decodeUtf16(raw.mid(2), QStringDecoder::Utf16LE);
    } else if (raw.startsWith(Utf16BEBom)) {
        c.encoding = Encoding::Utf16BE;
        body = decodeUtf16(raw.mid(2), QStringDecoder::Utf16BE);
    } else {
        body = raw;
    }

    bool newLineFound = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char ch = body.at(i);
        if (ch != '\n' && ch != '\r')
            continue;
        const qsizetype endLength =
            (ch == '\r' && i + 1 < body.size() && body.at(i + 1) == '\n') ? 2 : 1;
        Line line{body.mid(start, i - start), body.mid(i, endLength)};
        if (!newLineFound) {
            c.newLine = line.end;
            newLineFound = true;
        }
        c.lines.append(line);
        i += endLength - 1;
        start = i + 1;
    }
    if (start < body.size())
        c.lines.append(Line{body.mid(start), QByteArray()});
    return c;
}

QByteArray serialise(const Contents& c)
{
    QByteArray body;
    for (const Line& line : c.lines)
        body += line.text + (line.end.isEmpty() ? c.newLine : line.end);
    switch (c.encoding) {
    case Encoding::Plain:
        return body;
    case Encoding::Utf8Bom:
        return Utf8Bom + body;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder encoder(c.encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                               : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::Stateless);
        return (c.encoding == Encoding::Utf16LE ? Utf16LEBom : Utf16BEBom) +
               QByteArray(encoder(QString::fromUtf8(body)));
    }
    }
    return body;
}

// A settings file is a few kilobytes; anything much larger is not one.
constexpr qint64 MaxFileSize = 1024 * 1024;

// The file's contents; an empty one when there is no file, nothing when it cannot be read or is
// not a settings file at all: not a regular file (a pipe would wait for a writer, a device may
// never end) or larger than any settings file.
std::optional<Contents> readContents(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Contents{};
    if (!info.isFile() || info.size() > MaxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray raw = file.read(MaxFileSize + 1);
    if (raw.size() > MaxFileSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parse(raw);
}

// Writers of one file take turns, several programs of a shared installation included: each holds
// a lock file beside it while it reads the file and writes it back, so that no writer puts back
// an older copy over another's value. The lock is given up only after a while; a lock left by a
// program that has ended is taken over at once.
enum class Turn { Taken, NoLock, TimedOut };
constexpr int TurnTimeoutMs = 10000;

Turn takeTurn(QLockFile& lock)
{
    const QDeadlineTimer deadline(TurnTimeoutMs);
    for (;;) {
        if (lock.tryLock(0))
            return Turn::Taken;
        // A folder that takes no new files cannot hold the lock file either.
        if (lock.error() != QLockFile::LockFailedError)
            return Turn::NoLock;
        if (deadline.hasExpired())
            return Turn::TimedOut;
        QThread::msleep(2);
    }
}

// The section name of a "[name]" line, or nothing for other lines.
std::optional<QByteArray> sectionOf(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.size() < 2 || !t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line, or nothing.
std::optional<QByteArray> keyOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

QString valueOf(const QByteArray& line)
{
    QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
    // A value in matching quotes is given without them.
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                              (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

std::optional<QString> readValue(const QString& path, const QString& section, const QString& key)
{
    const std::optional<Contents> contents = readContents(path);
    if (!contents)
        return std::nullopt;
    bool inSection = false;
    for (const Line& l : contents->lines) {
        const QByteArray& line = l.text;
        if (const auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(line); k && sameName(*k, key))
            return valueOf(line);
    }
    return std::nullopt;
}

bool writeValue(const QString& path, const QString& section, const QString& key,
                const QString& value)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (takeTurn(lock) == Turn::TimedOut)
        return false;

    // A file that cannot be read is not written over: its settings would be lost.
    std::optional<Contents> contents = readContents(path);
    if (!contents || (contents->exists && !QFileInfo(path).isWritable()))
        return false;

    QList<Line>& lines = contents->lines;
    // A value is one line: a line break in it would start a key or a section of its own.
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    const Line newLine{key.toUtf8() + '=' + oneLine.toUtf8(), QByteArray()};
    qsizetype sectionLine = -1;
    qsizetype lastInSection = -1;
    qsizetype keyLine = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i].text)) {
            inSection = sameName(*name, section) && sectionLine < 0;
            if (inSection) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!lines[i].text.trimmed().isEmpty())
            lastInSection = i;
        if (const auto k = keyOf(lines[i].text); k && sameName(*k, key) && keyLine < 0)
            keyLine = i;
    }
    if (keyLine >= 0) {
        lines[keyLine].text = newLine.text;
    } else if (sectionLine >= 0) {
        lines.insert(lastInSection + 1, newLine);
    } else {
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
            lines.append(Line{});
        lines.append(Line{'[' + section.toUtf8() + ']', QByteArray()});
        lines.append(newLine);
    }

    // A new copy replaces the file at once, so that a reader never sees half of it. A folder
    // that takes no new files (a shared installation) gets the file written in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(serialise(*contents));
    return file.commit();
}

} // namespace profile
