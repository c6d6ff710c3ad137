/*
 * Converts between text and the count of ten-thousandths using integer arithmetic only, so no
 * floating-point rounding enters either way.
 */
#include "records/currency.h"

#include <QRegularExpression>

std::optional<Currency> Currency::parse(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d+)?(?:\\.(\\d{0,4}))?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    // "5." and ".5" parse, but "." or a lone sign does not.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(2);
    whole.remove(QLatin1Char(','));
    // Fourteen digits keep whole * 10000 + 9999 inside qint64.
    if (whole.size() > 14)
        return std::nullopt;
    // "1.5" pads to "5000", giving 15000.
    const QString fraction = m.captured(3).leftJustified(4, QLatin1Char('0'));
    const qint64 value = whole.toLongLong() * 10000 + fraction.toLongLong();
    return Currency{m.captured(1) == QLatin1String("-") ? -value : value};
}

QString Currency::toString() const
{
    // For -10500: v = 10500, printed as "-1.0500".
    const qint64 v = tenThousandths < 0 ? -tenThousandths : tenThousandths;
    return QStringLiteral("%1%2.%3")
        .arg(tenThousandths < 0 ? QStringLiteral("-") : QString())
        .arg(v / 10000)
        .arg(v % 10000, 4, 10, QLatin1Char('0'));
}
