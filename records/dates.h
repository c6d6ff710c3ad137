#pragma once
// The two special dates of the records.

#include <QDate>

namespace records {

// The date a new record starts with (the date 0): 30 December 1899.
inline QDate dateZero()
{
    return QDate(1899, 12, 30);
}

// A project's empty creation or closing date: 1 January 1900. It is stored like any other date;
// only the project screen shows it as an empty box.
inline QDate nullDate()
{
    return QDate(1900, 1, 1);
}

} // namespace records
