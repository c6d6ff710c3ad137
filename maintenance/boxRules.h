#pragma once
// What the maintenance screens accept in their boxes: budget amounts and dates as the operator's
// locale writes them, and the length rules of the project and user boxes with their messages.
// Nothing here needs a window.

#include "records/currency.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace projectMaintenanceCode {

// ---- budgets ---------------------------------------------------------------------------------
// The amount a budget box's text stands for: an optional sign, digits (with the locale's group
// separators where it puts them) and the locale's decimal separator, spaces around allowed.
// Decimals beyond the fourth are rounded half to even. Nothing for text that is no number ("",
// "abc"); a number beyond the range of currency is a failure (Overflow).
std::optional<Currency> readAmount(const QString& text, const QLocale& locale = QLocale());
// An amount as plain number text: no currency sign, no group separators, the locale's decimal
// separator, no trailing zeros (1500, 1500.5, 0).
QString amountText(Currency amount, const QLocale& locale = QLocale());
// a + b; a sum beyond the range of currency is a failure (Overflow).
Currency addAmounts(Currency a, Currency b);

// ---- dates -----------------------------------------------------------------------------------
// The locale's short date form with a four-digit year ("M/d/yyyy").
QString fullYearFormat(const QLocale& locale = QLocale());
// A date as the date boxes show it: the locale's short form with the year in four digits; "" for
// the project's null date (1 January 1900) and for an invalid date.
QString dateText(const QDate& date, const QLocale& locale = QLocale());
// The date a date box's text stands for: the form dateText writes, the locale's own short form
// (a two-digit year is 1930 to 2029), its long form, or yyyy-MM-dd, in the years 1 to 9999.
// Nothing for anything else.
std::optional<QDate> readDate(const QString& text, const QLocale& locale = QLocale());

// ---- the checks on leaving a box: the refusal, or "" when the text is accepted ----------------
QString projectNumberRefusal(const QString& text);
QString projectNameRefusal(const QString& text);
QString customerRefusal(const QString& text);

} // namespace projectMaintenanceCode

namespace userMaintenanceCode {

// The longest text each user box takes.
constexpr int FirstNameLength = 30;
constexpr int LastNameLength = 50;
constexpr int AbbreviationLength = 3;

// Whether typing the text into the box stores it into the record: the first name while it holds
// 1 to 30 characters, the last name at least 1, the abbreviation 1 to 3.
bool storesFirstName(const QString& text);
bool storesLastName(const QString& text);
bool storesAbbreviation(const QString& text);

// The checks on leaving a box: the refusal, or "" when the text is accepted. The last name is
// held to 30 characters here although its box takes 50.
QString firstNameRefusal(const QString& text);
QString lastNameRefusal(const QString& text);
QString abbreviationRefusal(const QString& text);

} // namespace userMaintenanceCode
