#include "settings/iniCode.h"

#include "errors/failure.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "settings/profile_file.h"

#include <QDir>
#include <QHash>

namespace iniCode {
namespace {

constexpr qsizetype MaxValueLength = 199;

PlacementProvider& placementProvider()
{
    return platform::hooks().placement;
}

// Keys this program keeps beside the original ones, with their defaults.
const QHash<QString, QString>& extraDefaults()
{
    static const QHash<QString, QString> defaults{
        {QStringLiteral("DefaultPassword"), QStringLiteral("8461")},
        // The maker's addresses: error reports, the About box and the splash screen.
        {QStringLiteral("SupportEmail"), QStringLiteral("support@velquor.example")},
        {QStringLiteral("GeneralEmail"), QStringLiteral("info@velquor.example")},
        {QStringLiteral("WebSite"), QStringLiteral("https://www.velquor.example/")},
        // Where error reports are mailed from and through; a relay that wants a user name and
        // password finds them in the user's ~/.netrc, never here.
        {QStringLiteral("SmtpServer"), QStringLiteral("smtp://localhost:25")},
        {QStringLiteral("SmtpSender"), QStringLiteral("tallyroll@localhost")},
    };
    return defaults;
}

// The initial placement of the main window, in 1/1440 inch.
QString initialPlacement(const QString& key)
{
    if (key == QLatin1String("Left") || key == QLatin1String("Top"))
        return QStringLiteral("0");
    if (key == QLatin1String("Height"))
        return QStringLiteral("6030");
    if (key == QLatin1String("Width"))
        return QStringLiteral("9540");
    return QStringLiteral("0"); // WindowState: normal
}

bool isPlacementKey(const QString& key)
{
    static const QStringList keys{QStringLiteral("Left"), QStringLiteral("Top"),
                                  QStringLiteral("Height"), QStringLiteral("Width"),
                                  QStringLiteral("WindowState")};
    return keys.contains(key);
}

bool isFavoriteKey(const QString& key)
{
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i);
        if (key == QLatin1String("FavoriteID") + n || key == QLatin1String("FavoriteNumber") + n ||
            key == QLatin1String("FavoriteName") + n)
            return true;
    }
    return false;
}

// The default for a key, chosen by its name alone; nothing for keys without one.
std::optional<QString> defaultFor(const QString& key)
{
    if (key == QLatin1String("DatabaseLoc"))
        return defaultDatabasePath();
    if (isPlacementKey(key))
        return placementProvider() ? placementProvider()(key) : initialPlacement(key);
    if (isFavoriteKey(key))
        return QString();
    if (const auto it = extraDefaults().constFind(key); it != extraDefaults().constEnd())
        return *it;
    return std::nullopt;
}

// The value the office's settings files give the key when the user's own file has none.
std::optional<QString> officeValue(const QString& section, const QString& key)
{
    for (const QString& file : platform::systemSettingsFiles()) {
        const std::optional<QString> value = profile::readValue(file, section, key);
        if (value && !value->isEmpty())
            return value;
    }
    return std::nullopt;
}

} // namespace

QString settingsFilePath()
{
    return QDir(platform::settingsFolder()).filePath(QStringLiteral("tallyroll.ini"));
}

QString defaultDatabasePath()
{
    return QDir(platform::dataFolder()).filePath(QStringLiteral("tallyroll.mdb"));
}

QString databaseLocation()
{
    return resolveDatabaseLocation(
        readINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc")));
}

QString resolveDatabaseLocation(const QString& text)
{
    const QString location = text.trimmed();
    if (location.isEmpty())
        return defaultDatabasePath();
    const bool server = location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                        location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (server || QDir::isAbsolutePath(location))
        return location;
    return QDir::cleanPath(QDir(platform::dataFolder()).absoluteFilePath(location));
}

QString readINIFile(const QString& section, const QString& key)
{
    try {
        const std::optional<QString> stored = profile::readValue(settingsFilePath(), section, key);
        if (stored && !stored->isEmpty())
            return stored->left(MaxValueLength);
        if (const std::optional<QString> office = officeValue(section, key))
            return office->left(MaxValueLength);
        const std::optional<QString> fallback = defaultFor(key);
        if (!fallback)
            return QString();
        // An installed program's own file holds only what was set at this desk, so that the
        // office's settings and later versions' defaults still reach it.
        if (!platform::installedLayout() && !writeINIFile(section, key, *fallback))
            return QString();
        return fallback->left(MaxValueLength);
    } catch (...) {
        errorForm(QStringLiteral("iniCode"), QStringLiteral("readINIFile"));
        return QString();
    }
}

QString peekINIFile(const QString& section, const QString& key)
{
    const std::optional<QString> stored = profile::readValue(settingsFilePath(), section, key);
    if (stored && !stored->isEmpty())
        return stored->left(MaxValueLength);
    if (const std::optional<QString> office = officeValue(section, key))
        return office->left(MaxValueLength);
    return defaultFor(key).value_or(QString()).left(MaxValueLength);
}

bool writeINIFile(const QString& section, const QString& key, const QString& value)
{
    try {
        // An installed program makes its folder in the user's configuration folder when it first
        // keeps a setting.
        if (platform::installedLayout())
            QDir().mkpath(platform::settingsFolder());
        if (profile::writeValue(settingsFilePath(), section, key, value))
            return true;
        platform::messageBox(QStringLiteral("Error Writing ") + settingsFilePath(),
                             platform::Buttons::Ok, platform::Icon::None);
        return false;
    } catch (...) {
        errorForm(QStringLiteral("iniCode"), QStringLiteral("writeINIFile"));
        return false;
    }
}

PlacementProvider setPlacementProvider(PlacementProvider provider)
{
    return std::exchange(placementProvider(), std::move(provider));
}

} // namespace iniCode
