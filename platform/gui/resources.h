#pragma once

namespace gui {
// Makes the pictures compiled into the program available (":/ilsIcons/..."). Safe to call more
// than once.
void initResources();
} // namespace gui
