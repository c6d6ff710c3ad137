#pragma once
// Where the other subsystems plug into the application shell: the screens that navigation opens,
// found by their key, and the few operations of other subsystems that the main window and the
// end of the program call.

#include "platform/hooks.h"

#include <QString>
#include <functional>

class QWidget;
class MainFrame;

namespace shell {

// Makes a new instance of a screen. The main window opens it as its key says: "Login" as a modal
// dialog over the main window, "Options" as a modeless dialog, the others as maximised child
// windows of the main window's work area. A child window is made without a parent.
using ScreenFactory = std::function<QWidget*(MainFrame& main)>;

// Registers the screen of a navigation key (an empty factory removes it) and returns the factory
// it replaces. A key without a screen opens nothing.
ScreenFactory registerScreen(const QString& key, ScreenFactory factory);
ScreenFactory screenFactory(const QString& key);

// The screens and the operations of other subsystems that the shell calls (kept with the
// program's other hooks, platform/hooks.h). An empty one is not called.
using Hooks = platform::Hooks::Shell;
Hooks& hooks();

// Registers the program's screens and hooks (app/gui/screens.cpp); start-up calls it once.
void registerScreens();

} // namespace shell
