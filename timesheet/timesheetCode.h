#pragma once
// What the timesheet, the time entry dialog, the task timer and the favourites share without a
// window: the entries of a day, the days that hold entries, the project look-ups and the forms in
// which hours, totals and days are shown and read (in the system's number and date formats).

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace timesheetCode {

// ---- the entries of a day ----------------------------------------------------------------------
struct DayEntry
{
    qint32 id = 0;
    QString projectLabel; // number, a space and name; "" when the project is gone
    QString description;
    float hours = 0;
};

// The entries of one user on one day, in the order they were made, each with its project's label.
// One query (through the executor, so with its login check) answers the entries and their labels.
QList<DayEntry> timesOfDay(qint32 userID, const QDate& day);

// The days from first to last (inclusive) on which the user has at least one entry: one query
// for the whole range. It runs without the executor's login check, as the calendar's question
// about its bold days always has.
QSet<QDate> daysWithTimes(qint32 userID, const QDate& first, const QDate& last);

// ---- project look-ups (cmdProjectByID) --------------------------------------------------------
// "strProjectNumber strProjectName", the number, or the name of a project; "" when there is no
// project with that identifier.
QString getProjectLabel(qint32 projectID);
QString getProjectNumber(qint32 projectID);
QString getProjectName(qint32 projectID);

struct ProjectChoice
{
    qint32 id = 0;
    QString label; // number, a space and name
};
// Every project, closed ones too, by project number.
QList<ProjectChoice> allProjects();

// ---- forms of hours, totals and days ----------------------------------------------------------
// Hours as the list and the task timer show them ("#0.00"): 7.5 shows as 7.50.
QString formatHours(double hours);
// Hours as the time entry dialog shows them ("#0.0#"): 7 as 7.0, 7.25 as 7.25, 0.5 as 0.5.
QString formatDialogHours(double hours);
// A number as typed or shown in the system's format; nothing when the text is no number.
std::optional<double> readNumber(const QString& text);
// What the time entry dialog makes of the hours typed: the hours an entry takes (single
// precision, kept to the two decimals the list shows), or the refusal to show.
struct TypedHours
{
    std::optional<float> hours;
    QString refusal; // "" when the hours are taken
};
TypedHours readEntryHours(const QString& text);
// A day's total as the timesheet shows it: the general number format and " hrs" (7.75 hrs,
// 8 hrs, 0 hrs).
QString formatTotal(double total);
// The timesheet's caption of a day: the weekday's full name in the system's language, a space
// and the system's short date.
QString dayCaption(const QDate& day);
// A day in the system's short date format ("ddddd").
QString shortDate(const QDate& day);

// The days a month page of the calendar shows: six weeks, from the week day firstDayOfWeek (1
// Monday .. 7 Sunday) on or before the first of the month; a month that begins on that week day
// starts on the second row, after a week of the month before.
QDate firstShownDay(int year, int month, int firstDayOfWeek);
constexpr int ShownDays = 42;

} // namespace timesheetCode
