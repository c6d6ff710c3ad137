#include "tests/support/widgets.h"

#include "platform/hooks.h"

#include <QAction>

namespace testing {

void trigger(QAction* action, std::source_location where)
{
    if (!action) {
        failAt(QStringLiteral("no action to trigger"), where);
        return;
    }
    const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
    if (!action->isEnabled() || !action->isVisible()) {
        failAt(QStringLiteral("%1 cannot be chosen: it is %2")
                   .arg(name, action->isEnabled() ? QStringLiteral("hidden")
                                                  : QStringLiteral("disabled")),
               where);
        return;
    }
    action->trigger();
}

void resetHooks()
{
    platform::resetHooks();
    gui::installOwnWindows();
}

} // namespace testing
