#include "settings/profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

namespace profile {
namespace {

QList<QByteArray> readLines(const QString& path, bool* exists)
{
    QFile file(path);
    *exists = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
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
    bool exists = false;
    const QList<QByteArray> lines = readLines(path, &exists);
    bool inSection = false;
    for (const QByteArray& line : lines) {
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
    bool exists = false;
    QList<QByteArray> lines = readLines(path, &exists);
    if (exists && !QFileInfo(path).isWritable())
        return false;

    const QByteArray newLine = key.toUtf8() + '=' + value.toUtf8();
    qsizetype sectionLine = -1;
    qsizetype lastInSection = -1;
    qsizetype keyLine = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            inSection = sameName(*name, section) && sectionLine < 0;
            if (inSection) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!lines[i].trimmed().isEmpty())
            lastInSection = i;
        if (const auto k = keyOf(lines[i]); k && sameName(*k, key) && keyLine < 0)
            keyLine = i;
    }
    if (keyLine >= 0) {
        lines[keyLine] = newLine;
    } else if (sectionLine >= 0) {
        lines.insert(lastInSection + 1, newLine);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append('[' + section.toUtf8() + ']');
        lines.append(newLine);
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& line : lines) {
        file.write(line);
        file.write("\n");
    }
    return file.commit();
}

} // namespace profile
