/*
 * Decides, for a security level and a navigation key, whether that screen may open and which tool
 * tip its button shows. mayOpen holds the rules and toolTipFor holds the texts, and enableToolBar
 * calls both for each key.
 */
#include "security/access_rights.h"

#include <QStringList>

namespace securityCode {

bool mayOpen(int level, const QString& key)
{
    // These two are checked before the level range, so level 0 (nobody logged in) still reaches
    // Login and Options.
    if (key == QLatin1String("Login") || key == QLatin1String("Options"))
        return true;
    if (level < 1 || level > 4)
        return false;
    if (key == QLatin1String("projectMaintenance") || key == QLatin1String("userMaintenance"))
        return level == 2 || level == 4;
    if (key == QLatin1String("timeSheet"))
        return true;
    // Level 3 opens reporting and level 2 does not; level 4 passes every check in this function.
    if (key == QLatin1String("reporting"))
        return level == 3 || level == 4;
    return false;
}

QString toolTipFor(const QString& key, bool enabled)
{
    struct Tip
    {
        const char* key;
        const char* on;
        const char* off;
    };
    // Login and Options show the same text whether enabled or not, because mayOpen never refuses
    // them.
    static const Tip tips[] = {
        {"Login", "Click to login", "Click to login"},
        {"projectMaintenance", "Click to see the project maintenance screen",
         "No authorisation to view the project maintenance screen"},
        {"userMaintenance", "Click to see the user maintenance screen",
         "No authorisation to view the user maintenance screen"},
        {"timeSheet", "Click to enter the timesheet", "No authorisation to view the timesheet"},
        {"reporting", "Click to enter the reporting screen",
         "No authorisation to view the reporting screen"},
        {"Options", "Click to enter the options screen", "Click to enter the options screen"},
    };
    for (const Tip& t : tips)
        if (key == QLatin1String(t.key))
            return QString::fromLatin1(enabled ? t.on : t.off);
    return QString();
}

} // namespace securityCode
