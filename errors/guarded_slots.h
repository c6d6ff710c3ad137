#pragma once
// Slots that never pass a failure back to the window system. connectGuarded connects a signal to
// a handler that runs inside its own guard: a failure the handler lets out is reported in the
// error window under the handler's own name ("frmLogin", "btnLogin_Click") and goes no further,
// whether the signal came from the mouse, the keyboard or the program itself.

#include "errors/failure.h"

#include <QObject>
#include <functional>
#include <type_traits>

// Runs a slot's handler: a failure is reported under (module, procedure); the end of the
// program (ProgramEnded, a test's stand-in) stops the handler and nothing more. Nothing leaves.
void runGuardedSlot(const QString& module, const QString& procedure,
                    const std::function<void()>& handler) noexcept;

// Connects signal of sender to handler, guarded as above, for as long as receiver lives. The
// handler takes the signal's arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* receiver,
                                       const QString& module, const QString& procedure,
                                       Handler handler)
{
    return QObject::connect(
        sender, signal, receiver,
        [module, procedure, handler = std::move(handler)](const auto&... args) mutable {
            runGuardedSlot(module, procedure, [&] {
                if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                    handler(args...);
                else
                    handler();
            });
        });
}
