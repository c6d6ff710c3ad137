// The password digest of any text: it never fails, is always 32 lowercase hexadecimal digits,
// and equals MD5 of the text's code units taken one byte each.

#include "fuzz/fuzz_support.h"
#include "security/clsMD5.h"

#include <QCryptographicHash>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::utf16(data, size);
    const QString digest = clsMD5().MD5(text);

    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    if (digest != expected)
        fuzz::broken("digest differs from MD5 of the low bytes",
                     digest + QStringLiteral(" / ") + expected);
    return 0;
}
