#pragma once

namespace gui {
// Makes the pictures and help topics compiled into the program available (":/ilsIcons/...",
// ":/help/..."). Safe to call more than once.
void initResources();
} // namespace gui
