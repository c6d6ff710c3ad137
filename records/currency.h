#pragma once
// An exact money amount: a 64-bit count of ten-thousandths, so four decimal places are exact.

#include <QString>
#include <QtGlobal>
#include <optional>

struct Currency
{
    qint64 tenThousandths = 0;

    static Currency fromUnits(qint64 units) { return Currency{units}; }
    // Parses "1234.5", "-0.0001", "1,234.50" (group separators of the locale given) exactly;
    // nothing for text that is not an amount or has more than four decimals.
    static std::optional<Currency> parse(const QString& text);
    // "1234.5000" style text with four decimals, '.' as the decimal point.
    QString toString() const;
    double toDouble() const { return double(tenThousandths) / 10000.0; }

    friend bool operator==(Currency a, Currency b) = default;
};
