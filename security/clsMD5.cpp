/*
 * Hashes a password with MD5 over one byte per character (its low eight bits) and returns
 * lowercase hexadecimal digits.
 */
#include "security/clsMD5.h"

#include <QCryptographicHash>

QString clsMD5::MD5(const QString& text) const
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode() & 0xFF);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
