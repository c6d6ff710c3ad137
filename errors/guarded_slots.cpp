#include "errors/guarded_slots.h"

void runGuardedSlot(const QString& module, const QString& procedure,
                    const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const ProgramEnded&) {
        // The program ends here (only a test stands in for the real end): nothing more runs.
    } catch (...) {
        try {
            errorForm(module, procedure);
        } catch (...) {
            // The error window itself failed, or the program ended from it: nothing is left to
            // report it with.
        }
    }
}
