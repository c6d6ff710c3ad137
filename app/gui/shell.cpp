#include "app/gui/shell.h"

#include <QHash>

namespace shell {
namespace {

QHash<QString, ScreenFactory>& screens()
{
    static QHash<QString, ScreenFactory> table;
    return table;
}

} // namespace

ScreenFactory registerScreen(const QString& key, ScreenFactory factory)
{
    ScreenFactory previous = screens().take(key);
    if (factory)
        screens().insert(key, std::move(factory));
    return previous;
}

ScreenFactory screenFactory(const QString& key)
{
    return screens().value(key);
}

Hooks& hooks()
{
    static Hooks table;
    return table;
}

} // namespace shell
