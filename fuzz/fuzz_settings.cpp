// The settings file as any editor may have saved it: whatever its bytes, reading a key never
// fails, and writing a key then reads back the value written while every other key keeps its
// value.

#include "fuzz/fuzz_support.h"
#include "settings/profile_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct Key
{
    QString section;
    QString key;
};

const Key Keys[] = {
    {QStringLiteral("default"), QStringLiteral("DatabaseLoc")},
    {QStringLiteral("default"), QStringLiteral("DefaultPassword")},
    {QStringLiteral("favorites"), QStringLiteral("FavoriteID1")},
    {QStringLiteral("Favorites"), QStringLiteral("favoriteid2")},
    {QStringLiteral("frmMDIMain"), QStringLiteral("Left")},
    {QString(), QStringLiteral("Left")},
};

QString path()
{
    // In memory where the system has such a folder: every write is flushed to the disk, which
    // would make the run a hundred times slower.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                                    ? QStringLiteral("/dev/shm/tallyroll-fuzz-XXXXXX")
                                    : QString());
    return folder.filePath(QStringLiteral("tallyroll.ini"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = path();
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::broken("the scratch file cannot be written");
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::optional<QString> before[std::size(Keys)];
    for (size_t i = 0; i < std::size(Keys); ++i)
        before[i] = profile::readValue(file, Keys[i].section, Keys[i].key);

    // Which key to write comes from the input, so that every key gets written at some point.
    const size_t written = size > 0 ? data[size - 1] % std::size(Keys) : 0;
    if (Keys[written].section.isEmpty())
        return 0; // a key outside every section is read, never written
    const QString value = QStringLiteral("C:\\Data\\tallyroll 2.mdb");
    if (!profile::writeValue(file, Keys[written].section, Keys[written].key, value))
        fuzz::broken("a key could not be written");

    for (size_t i = 0; i < std::size(Keys); ++i) {
        const std::optional<QString> after = profile::readValue(file, Keys[i].section, Keys[i].key);
        const bool sameKey =
            Keys[i].section.compare(Keys[written].section, Qt::CaseInsensitive) == 0 &&
            Keys[i].key.compare(Keys[written].key, Qt::CaseInsensitive) == 0;
        if (sameKey && after != value)
            fuzz::broken("the written value does not read back",
                         after.value_or(QStringLiteral("(none)")));
        if (!sameKey && after != before[i])
            fuzz::broken("writing one key changed another",
                         Keys[i].section + QLatin1Char('/') + Keys[i].key);
    }
    return 0;
}
