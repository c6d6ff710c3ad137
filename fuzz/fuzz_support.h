#pragma once
// Small pieces shared by the fuzz targets.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace fuzz {

// The input as UTF-16 code units, pairs of bytes taken as they come (an odd last byte is
// dropped), so that every code unit, lone surrogates and NULs included, can reach the code.
inline QString utf16(const uint8_t* data, size_t size)
{
    QString text;
    text.reserve(qsizetype(size / 2));
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    return text;
}

// What a box of a screen was given, and the locale the system writes numbers and dates in: the
// first byte picks the locale, the second whether the rest is UTF-8 (as pasted text mostly is)
// or raw UTF-16 code units (lone surrogates and NULs included).
struct Typed
{
    QLocale locale;
    QString text;
};

inline Typed typed(const uint8_t* data, size_t size)
{
    // Locales whose numbers and dates differ from each other's: group separators that are
    // spaces, apostrophes or dots, a minus sign that is not '-', digits other than 0-9, years
    // first, right-to-left scripts.
    static const QLocale Locales[] = {
        QLocale::c(),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::German, QLocale::Switzerland),
        QLocale(QLocale::Swedish, QLocale::Sweden),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Persian, QLocale::Iran),
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::Hebrew, QLocale::Israel),
    };
    if (size < 2)
        return {Locales[0], QString()};
    const QLocale& locale = Locales[data[0] % std::size(Locales)];
    const uint8_t* rest = data + 2;
    const size_t left = size - 2;
    if (data[1] & 1)
        return {locale, utf16(rest, left)};
    return {locale, QString::fromUtf8(reinterpret_cast<const char*>(rest), qsizetype(left))};
}

// Stops the run with a message: libFuzzer keeps the input that got here as a crash.
[[noreturn]] inline void broken(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
