#include "app/placement.h"

#include <cmath>
#include <limits>

namespace placement {

std::optional<qint16> parseValue(const QString& text)
{
    bool whole = false;
    const int value = text.trimmed().toInt(&whole, 10);
    if (!whole || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(value);
}

int toUnits(int pixels, double dotsPerInch)
{
    return int(std::lround(pixels * double(UnitsPerInch) / dotsPerInch));
}

int toPixels(int units, double dotsPerInch)
{
    return int(std::lround(units * dotsPerInch / double(UnitsPerInch)));
}

std::optional<WindowState> parseWindowState(const QString& text)
{
    const std::optional<qint16> value = parseValue(text);
    if (!value || *value < 0 || *value > 2)
        return std::nullopt;
    return WindowState(*value);
}

} // namespace placement
