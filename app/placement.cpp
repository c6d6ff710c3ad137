/*
 * Reads stored window-placement values, converts between pixels and 1/1440-inch units, and brings
 * a window that no screen shows back onto a screen. parseWindowState narrows parseValue's result
 * to the three states. ontoScreens first tries the file-local showsOn test on every screen and
 * only then ranks screens by distance and overlap.
 */
#include "app/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace placement {

std::optional<qint16> parseValue(const QString& text)
{
    bool whole = false;
    // A blank or non-numeric key fails here; the int is range-checked before narrowing, so 40000
    // gives nothing rather than a wrapped value.
    const int value = text.trimmed().toInt(&whole, 10);
    if (!whole || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

int toUnits(int pixels, double dotsPerInch)
{
    // At 96 dpi, 100 pixels give 100 * 1440 / 96 = 1500 units; lround rounds halves away from
    // zero.
    return int(std::lround(pixels * double(UnitsPerInch) / dotsPerInch));
}

int toPixels(int units, double dotsPerInch)
{
    // At 120 dpi, 1500 units give 1500 * 120 / 1440 = 125 pixels.
    return int(std::lround(units * dotsPerInch / double(UnitsPerInch)));
}

std::optional<WindowState> parseWindowState(const QString& text)
{
    const std::optional<qint16> value = parseValue(text);
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return WindowState(*value);
}

namespace {

constexpr int TitleBand = 50;
constexpr int MinVisibleWidth = 100;

bool showsOn(const QRect& window, const QRect& screen)
{
    const QRect top(window.x(), window.y(), window.width(), std::min(window.height(), TitleBand));
    const QRect shown = top.intersected(screen);
    // An 80-pixel-wide window needs all 80 pixels shown; a wider one needs only 100.
    return shown.height() == top.height() &&
           shown.width() >= std::min(window.width(), MinVisibleWidth);
}

// How far the window lies from the screen: 0 when they overlap.
double distance(const QRect& window, const QRect& screen)
{
    const double dx = std::max({0, screen.left() - window.right(), window.left() - screen.right()});
    const double dy = std::max({0, screen.top() - window.bottom(), window.top() - screen.bottom()});
    return std::hypot(dx, dy);
}

qint64 overlap(const QRect& window, const QRect& screen)
{
    const QRect shared = window.intersected(screen);
    return shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
}

} // namespace

QRect ontoScreens(const QRect& window, const QList<QRect>& screens)
{
    if (screens.isEmpty() || std::any_of(screens.begin(), screens.end(),
                                         [&](const QRect& s) { return showsOn(window, s); }))
        return window;
    // The nearest screen; of screens the window overlaps, the one it overlaps most.
    const QRect* nearest = &screens.first();
    for (const QRect& s : screens) {
        const double d = distance(window, s);
        const double best = distance(window, *nearest);
        // The strict comparisons keep the earlier screen when distance and overlap both tie.
        if (d < best || (d == best && overlap(window, s) > overlap(window, *nearest)))
            nearest = &s;
    }
    const QRect& s = *nearest;
    const int width = std::min(window.width(), s.width());
    const int height = std::min(window.height(), s.height());
    // Since width is at most the screen's width, the upper bound never falls below s.left(); on a
    // screen spanning 0..1919, an 800-wide window at x 1500 moves to 1120.
    const int x = std::clamp(window.x(), s.left(), s.right() + 1 - width);
    const int y = std::clamp(window.y(), s.top(), s.bottom() + 1 - height);
    return QRect(x, y, width, height);
}

} // namespace placement
