/*
 * Locale-aware conversion between box texts and values for the maintenance screens, plus length
 * rules for the project and user boxes. Amounts are Currency values in ten-thousandths: readAmount
 * parses with a pattern built from the locale's signs and separators, and amountText writes them
 * back. Dates are written with the locale's short format widened to a four-digit year, and read
 * back by trying several formats in turn. Overflow anywhere is thrown as a Failure, not returned.
 */
#include "maintenance/boxRules.h"

#include "errors/failure.h"
#include "records/dates.h"

#include <QRegularExpression>
#include <QtNumeric>
#include <limits>

namespace projectMaintenanceCode {
namespace {

Failure overflow()
{
    return Failure(Failure::Overflow, QStringLiteral("Overflow"));
}

} // namespace

QString fullYearFormat(const QLocale& locale)
{
    // For example "M/d/yy" becomes "M/d/yyyy", while a format that already has "yyyy" is kept as
    // it is.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

std::optional<Currency> readAmount(const QString& text, const QLocale& locale)
{
    // Every locale symbol is escaped because it is placed literally inside the pattern; a dot
    // decimal point would otherwise match any character.
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    const QString minus = QRegularExpression::escape(locale.negativeSign());
    const QString plus = QRegularExpression::escape(locale.positiveSign());
    // Groups: 1 the sign (the locale's or ASCII), 2 the whole part either grouped in threes
    // ("1,234,567") or ungrouped, 3 the decimals after the point. The grouped alternative is tried
    // first.
    const QRegularExpression pattern(
        QStringLiteral("^\\s*(%1|%2|-|\\+)?(\\d{1,3}(?:%3\\d{3})+|\\d+)?(?:%4(\\d*))?\\s*$")
            .arg(minus, plus, group, point));
    const QRegularExpressionMatch m = pattern.match(text);
    // Rejects a sign or a point alone ("-", "."); "5." is accepted as 5 and ".5" as 0.5.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    const bool negative =
        m.captured(1) == locale.negativeSign() || m.captured(1) == QLatin1String("-");

    QString whole = m.captured(2);
    whole.remove(locale.groupSeparator());
    // Leading zeros are stripped before the length check so "0000000000000000001" is not counted
    // as 19 digits; one digit is kept, so "000" becomes "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // The largest currency is 922337203685477.5807: sixteen whole digits are always too many.
    if (whole.size() > 15)
        throw overflow();
    QString fraction = m.captured(3);
    // Only the fifth decimal onward decides rounding: "1.23456" has rest "6", which rounds up to
    // 1.2346; "0.00015" is exactly half with odd fourth digit 1, so it becomes 0.0002; "0.00005"
    // stays 0.
    const bool roundUp = [&] {
        if (fraction.size() <= 4)
            return false;
        const QString rest = fraction.mid(4);
        const QChar first = rest.at(0);
        if (first > QLatin1Char('5'))
            return true;
        if (first < QLatin1Char('5'))
            return false;
        // Exactly half: to the even last digit.
        if (rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))))
            return true;
        return (fraction.at(3).digitValue() % 2) == 1;
    }();
    // Short fractions are padded on the right: "5" becomes "5000", that is 0.5.
    fraction = fraction.left(4).leftJustified(4, QLatin1Char('0'));
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 units = whole.toLongLong();
    // Fifteen digits can still exceed the range: 999999999999999 is larger than max / 10000, which
    // is 922337203685477.
    if (units > max / 10000)
        throw overflow();
    qint64 value = units * 10000;
    // A round-up of "9999" gives part 10000, which carries into the whole units by plain addition:
    // "0.99995" gives 10000, that is 1.
    const qint64 part = fraction.toLongLong() + (roundUp ? 1 : 0);
    if (value > max - part)
        throw overflow();
    value += part;
    // The magnitude is built first and negated at the end, so both sign forms give the same
    // digits.
    return Currency{negative ? -value : value};
}

QString amountText(Currency amount, const QLocale& locale)
{
    // Example: 15000500 gives whole 1500 and fraction 500, padded to "0500" and cut to "05", so
    // the text is "1500.05"; padding before chopping keeps leading zeros.
    const qint64 v = amount.tenThousandths;
    // The magnitude, as unsigned so that the smallest amount has one too.
    const quint64 magnitude = v < 0 ? quint64(0) - quint64(v) : quint64(v);
    QString text = QString::number(magnitude / 10000);
    const quint64 fraction = magnitude % 10000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += locale.decimalPoint() + digits;
    }
    return v < 0 ? locale.negativeSign() + text : text;
}

Currency addAmounts(Currency a, Currency b)
{
    qint64 sum = 0;
    if (qAddOverflow(a.tenThousandths, b.tenThousandths, &sum))
        throw overflow();
    return Currency{sum};
}

QString dateText(const QDate& date, const QLocale& locale)
{
    if (!date.isValid() || date == records::nullDate())
        return QString();
    return locale.toString(date, fullYearFormat(locale));
}

// The tries run from strictest to loosest: the four-digit-year form dateText writes, the locale's
// own short form, its long form, then ISO yyyy-MM-dd. The first valid result wins.
std::optional<QDate> readDate(const QString& text, const QLocale& locale)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    QDate date = locale.toDate(typed, fullYearFormat(locale));
    if (!date.isValid()) {
        const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
        // Qt reads a two-digit year as 19xx, so "25" first gives 1925 and is moved to 2025, while
        // "45" stays 1945.
        date = locale.toDate(typed, shortFormat);
        // A two-digit year: 30 to 99 are the 1900s, 00 to 29 the 2000s.
        if (date.isValid() && !shortFormat.contains(QLatin1String("yyyy")) && date.year() < 1930)
            date = date.addYears(100);
    }
    if (!date.isValid())
        date = locale.toDate(typed, QLocale::LongFormat);
    if (!date.isValid())
        date = QDate::fromString(typed, Qt::ISODate);
    // A year the box cannot show in four digits ("-2026" read as a year before Christ) would
    // come back as a text that is no date.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return date;
}

// Empty text or more than 10 characters is refused; whitespace counts as characters.
QString projectNumberRefusal(const QString& text)
{
    if (text.isEmpty() || text.size() > 10)
        return QStringLiteral(
            "Valid Project Number Required, length must be > 1 character and < 11 characters");
    return QString();
}

QString projectNameRefusal(const QString& text)
{
    if (text.isEmpty() || text.size() > 50)
        return QStringLiteral(
            "Valid Project Name Required, length must be > 1 character and < 51 characters");
    return QString();
}

// The customer may be empty; only its length is limited.
QString customerRefusal(const QString& text)
{
    if (text.size() > 50)
        return QStringLiteral("Valid Customer Name Required, length must be < 51 characters");
    return QString();
}

} // namespace projectMaintenanceCode

namespace userMaintenanceCode {

bool storesFirstName(const QString& text)
{
    return !text.isEmpty() && text.size() <= FirstNameLength;
}

// No upper limit here: the box's own 50-character limit bounds it.
bool storesLastName(const QString& text)
{
    return !text.isEmpty();
}

bool storesAbbreviation(const QString& text)
{
    return !text.isEmpty() && text.size() <= AbbreviationLength;
}

QString firstNameRefusal(const QString& text)
{
    if (text.isEmpty() || text.size() > 30)
        return QStringLiteral(
            "Valid First Name Required, length must be > 1 character and < 31 characters");
    return QString();
}

QString lastNameRefusal(const QString& text)
{
    if (text.isEmpty() || text.size() > 30)
        return QStringLiteral(
            "Valid Last Name Required, length must be > 1 character and < 31 characters");
    return QString();
}

QString abbreviationRefusal(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Abbreviation Required");
    if (text.size() > AbbreviationLength)
        return QStringLiteral("Abbreviation can only be 3 characters");
    return QString();
}

} // namespace userMaintenanceCode
