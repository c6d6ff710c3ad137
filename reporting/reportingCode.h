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

// What writing a report came to.
struct Outcome
{
    enum Kind {
        Written,     // the workbook is saved as `file`
        NoHours,     // the range holds no un-invoiced hours: no file was asked for
        TooManyRows, // the report would not fit on a worksheet: no file was asked for
        NoUsers,     // the activity report was asked for chosen users, but none was chosen
    };
    Kind kind = Written;
    QString file;
    QString message; // for all but Written: what to tell the user, in one line
};

// The file a report is written to, asked for only once there is something to write, so that a
// range without hours leaves no file behind. A file that was asked for is removed again when the
// report fails before it is saved.
using OutputFile = std::function<QString()>;

// Writes the invoicing report of the un-invoiced hours from start to end, per customer, project
// and user, as the workbook `file` gives: the report on the first worksheet, and on a second one,
// "Chart", the hours per customer as a table and a bar chart (left out when no row has hours).
// Nothing is marked invoiced. Raises a Failure when the report cannot be written.
Outcome writeTimeReport(const QDate& start, const QDate& end, const OutputFile& file,
                        const Progress& progress = {});

// The invoicing report as the reporting screen makes it: written to a new file in the reports
// folder and opened with the desktop; what went wrong is told in a message box or the error
// window. Returns the file, or "" when none was written.
QString getTimeReport(const QDate& start, const QDate& end, const Progress& progress = {});

// The user filter of the detailed activity report for the chosen users, in their order:
// AND ("Times"."lngUserID"=3 OR "Times"."lngUserID"=7) and one blank. Built from the users'
// identifiers alone.
QString detailedUserFilter(const QList<qint32>& users);

// The choice the range dialog holds when exactly these users, by identifier and in this order,
// were moved to its list of chosen users: their names as its lists show them, and how many users
// were left unchosen. A user named twice counts once. Raises a Failure naming the first
// identifier that no user has.
UserChoice chooseUsers(const QList<qint32>& ids);

// Writes the detailed activity report of every un-invoiced entry from start to end, day by day
// and user by user, with user, day and period totals, for all users or the chosen ones, as the
// workbook `file` gives. Raises a Failure when the report cannot be written.
Outcome writeDetailedTimeReport(const QDate& start, const QDate& end, const UserChoice& users,
                                const OutputFile& file, const Progress& progress = {});

// The detailed activity report as the reporting screen makes it (see getTimeReport). Returns the
// file, or "" when none was written.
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
