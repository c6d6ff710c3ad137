#pragma once
// The main window's placement as the settings file keeps it: in units of 1/1440 inch, each value
// a whole number in the range of a signed 16-bit integer.

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace placement {

constexpr int UnitsPerInch = 1440;

// The value of a placement key; nothing when it is empty, not a whole number, or outside the
// signed 16-bit range.
std::optional<qint16> parseValue(const QString& text);

// Between screen pixels and 1/1440 inch at the screen's logical dots per inch.
int toUnits(int pixels, double dotsPerInch);
int toPixels(int units, double dotsPerInch);

// The window states of the "WindowState" key.
enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };
std::optional<WindowState> parseWindowState(const QString& text);

// A window's geometry brought back within reach. A window counts as on a screen when the top of
// it, where its title bar is, shows on one screen: its first 50 pixels (or all of it, when it is
// lower) from top to bottom, over at least 100 pixels (or its whole width) from side to side.
// A window on no screen is moved onto the nearest one, and made no larger than that screen.
// `screens` are the screens' available geometries; with none the window stays where it is.
QRect ontoScreens(const QRect& window, const QList<QRect>& screens);

} // namespace placement
