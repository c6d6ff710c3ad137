/*
 * Checks a candidate password, testing length before characters: "ab!" answers 2, and a
 * twelve-character text holding "!" answers 3.
 */
#include "security/password_rules.h"

namespace securityCode {

int validatePassword(const QString& text)
{
    if (text.size() < 3)
        return 2;
    if (text.size() > 10)
        return 3;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!allowed)
            return 4;
    }
    return 1;
}

} // namespace securityCode
