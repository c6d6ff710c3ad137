/*
 * Holds the navigation key list that every frame shares, built once on first use.
 */
#include "platform/gui/main_frame.h"

const QStringList& MainFrame::navigationKeys()
{
    static const QStringList keys{
        QStringLiteral("Login"),           QStringLiteral("projectMaintenance"),
        QStringLiteral("userMaintenance"), QStringLiteral("timeSheet"),
        QStringLiteral("reporting"),       QStringLiteral("Options")};
    return keys;
}
