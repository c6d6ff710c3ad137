#pragma once
// The password digest: MD5 of the text's characters taken one byte each (the low eight bits of
// each UTF-16 code unit), as 32 lowercase hexadecimal digits.

#include <QString>

class clsMD5
{
public:
    QString MD5(const QString& text) const;
};
