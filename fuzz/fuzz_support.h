#pragma once
// Small pieces shared by the fuzz targets.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// Stops the run with a message: libFuzzer keeps the input that got here as a crash.
[[noreturn]] inline void broken(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
