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

// What the calendar marks on a page: the days from first to last (inclusive) on which the user
// has at least one entry, and the day of the user's first entry ever (invalid when there is none).
struct CalendarDays
{
    QSet<QDate> withTimes;
    QDate firstEntry;
};
// One query answers both. It runs without the executor's login check, as the calendar's question
// about its bold days always has.
CalendarDays daysWithTimes(qint32 userID, const QDate& first, const QDate& last);

// The days of the month that went without time: Monday to Friday, before today, not before the
// user's first entry, and without an entry of the user. Only days of that month count, not the
// neighbouring months' days the calendar shows around it.
QList<QDate> missingDays(const CalendarDays& days, int year, int month, const QDate& today);

// ---- the week at a glance ----------------------------------------------------------------------
// The seven days from the week day firstDayOfWeek (1 Monday .. 7 Sunday) on or before `day`.
QDate weekStart(const QDate& day, int firstDayOfWeek);
// The user's hours on each of the seven days from `first`, each day's as the list's total adds
// them (the two-decimal hours shown, not the stored ones), and the week's total as the sum of the
// seven. One query for the week.
struct WeekHours
{
    QDate first;
    QList<double> days; // seven totals, from `first` on
    double total = 0;
};
WeekHours hoursOfWeek(qint32 userID, const QDate& first);
// A day in the week at a glance: the week day's short name and the system's short date without
// its year ("Mon 2/3" in a day/month system).
QString weekDayCaption(const QDate& day);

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
