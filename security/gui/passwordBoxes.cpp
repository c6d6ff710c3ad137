#include "security/gui/passwordBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace securityCode {
namespace {

// The application's style in every respect but the password character, which styles choose for
// themselves (a round dot in most of them).
class StarPasswordStyle : public QProxyStyle
{
public:
    explicit StarPasswordStyle(QWidget* box)
        : QProxyStyle(QApplication::style()->name())
    {
        setParent(box);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void showPasswordsAsStars(QWidget* window)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (box->echoMode() == QLineEdit::Password)
            box->setStyle(new StarPasswordStyle(box));
}

} // namespace securityCode
