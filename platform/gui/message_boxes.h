#pragma once

namespace gui {
// Shows the program's message boxes and error window as real windows.
void installMessageBoxes();
} // namespace gui
