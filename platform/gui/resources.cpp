#include "platform/gui/resources.h"

#include <QtGlobal>

// The resources sit in a static library: naming them here makes sure they are linked in.
static void initIcons()
{
    Q_INIT_RESOURCE(icons);
}
static void initHelp()
{
    Q_INIT_RESOURCE(help);
}

namespace gui {

void initResources()
{
    static const bool done = [] {
        initIcons();
        initHelp();
        return true;
    }();
    (void)done;
}

} // namespace gui
