/*
 * Keeps the one program-wide Hooks object and its reset.
 */
#include "platform/hooks.h"

namespace platform {

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

void resetHooks()
{
    hooks() = Hooks();
}

} // namespace platform
