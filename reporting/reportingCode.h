#pragma once
// The invoicing report, the detailed activity report and the marking of a range as invoiced.
// None of them needs a window: the reporting screen hands each one its progress (the texts of
// lblProgress and how far the work has got); a program without windows may pass none. Each
// reports its own failures in the error window under ("reportingCode", its name) and returns.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace reportingCode {

// What a report tells as it goes. Either part may be left unset.
struct Progress
{
    // The text for lblProgress ("Querying Database......", "Report Completed" ...).
    std::function<void(const QString& text)> text;
    // How far the work has got: `done` of `total` rows. Called once with done 0 before the first
    // row is written, then as rows are written.
    std::function<void(qint64 done, qint64 total)> step;

    void show(const QString& words) const;
    void advance(qint64 done, qint64 total) const;
};

// Who the detailed activity report covers, as the range dialog holds it.
struct UserChoice
{
    bool allUsers = true; // "Report on all users" set
    struct User
    {
        qint32 id = 0; // the item data
        QString name;  // the item text
    };
    QList<User> selected;   // the chosen users, in the order of their list
    int unselectedLeft = 0; // how many users were not chosen
};

// A day as report titles show it: the system's short date.
QString reportDate(const QDate& day);

// The invoicing report of the un-invoiced hours from start to end, per customer, project and
// user, saved as a workbook in the reports folder and opened with the desktop. Returns the
// file, or "" when none was written.
QString getTimeReport(const QDate& start, const QDate& end, const Progress& progress = {});

// The user filter of the detailed activity report for the chosen users, in their order:
// AND ("Times"."lngUserID"=3 OR "Times"."lngUserID"=7) and one blank. Built from the users'
// identifiers alone.
QString detailedUserFilter(const QList<qint32>& users);

// The detailed activity report of every un-invoiced entry from start to end, day by day and user
// by user, with user, day and period totals; for all users or the chosen ones. Returns the file,
// or "" when none was written.
QString getDetailedTimeReport(const QDate& start, const QDate& end, const UserChoice& users,
                              const Progress& progress = {});

// The question asked before a range is marked invoiced.
QString markInvoicedQuestion();

// Marks every un-invoiced entry from start to end as invoiced and returns how many were marked.
// Entries are written in groups, each group in one transaction; a failure (an entry changed or
// deleted on another desk since it was read) is reported, the entries before it stay marked and
// the rest stay un-invoiced.
qint64 markRangeInvoiced(const QDate& start, const QDate& end, const Progress& progress = {});

} // namespace reportingCode
