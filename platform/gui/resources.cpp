#include "platform/gui/resources.h"

#include <QtGlobal>

// The resources sit in a static library: naming them here makes sure they are linked in.
static void initIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace gui {

void initResources()
{
    static const bool done = [] {
        initIcons();
        return true;
    }();
    (void)done;
}

} // namespace gui
