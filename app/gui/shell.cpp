/*
 * Stores screen factories by navigation key in the shell hooks. Registering takes out the old
 * factory first, so an empty factory just removes the key.
 */
#include "app/gui/shell.h"

namespace shell {

ScreenFactory registerScreen(const QString& key, ScreenFactory factory)
{
    auto& screens = hooks().screens;
    ScreenFactory previous = screens.take(key);
    if (factory)
        screens.insert(key, std::move(factory));
    return previous;
}

ScreenFactory screenFactory(const QString& key)
{
    return hooks().screens.value(key);
}

Hooks& hooks()
{
    return platform::hooks().shell;
}

} // namespace shell
