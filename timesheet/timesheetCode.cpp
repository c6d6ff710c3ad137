/*
 * Answers the timesheet's questions to the database and converts hours, totals and dates between
 * numbers and the system's formats. Each query builds a one-off command (or uses the shared
 * project command) and binds the user and day parameters. It walks the record set into plain
 * values and closes it before returning. Where hours are summed here, they pass through
 * formatHours and readNumber, so the week strip and the day totals agree on the two decimals
 * shown.
 */
#include "timesheet/timesheetCode.h"

#include "records/fields.h"
#include "records/program_state.h"
#include "store/commands.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace timesheetCode {
namespace {

const QString ProjectID = QStringLiteral("lngProjectID");
const QString ProjectNumber = QStringLiteral("strProjectNumber");
const QString ProjectName = QStringLiteral("strProjectName");

// The system's number format, without group separators (hours never reach a thousand, and a
// separator would make a typed number unreadable).
QLocale numbers()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Text as the engines order it for people: without regard to letter case, the same on both.
QString byText(const QString& column)
{
    // Both branches make the sort ignore case, so "p-10" and "P-10" order together. SQLite does it
    // by its NOCASE collation, the other engines by comparing lowercased text.
    return state().cnnMain.engine() == Engine::SQLite ? column + QStringLiteral(" COLLATE NOCASE")
                                                      : QStringLiteral("lower(%1)").arg(column);
}

QString labelOf(const QString& number, const QString& name)
{
    return number + QLatin1Char(' ') + name;
}

// The row of one project, or an empty record set's verdict: nothing.
template <typename Read> QString lookUpProject(qint32 projectID, Read read)
{
    // The shared command's parameter 0 is overwritten on each call. The record set is closed
    // before returning, and a missing project leaves the answer empty without calling read.
    Command& command = state().commands.cmdProjectByID;
    command.setParameter(0, projectID);
    Recordset rs = globalCode::getRecordset(command);
    QString answer;
    if (!rs.eof())
        answer = read(rs);
    rs.close();
    return answer;
}

} // namespace

QList<DayEntry> timesOfDay(qint32 userID, const QDate& day)
{
    // The entries of cmdTimesByUserDate, in its order, each with its project's number and name.
    Command command = globalCode::oneOffCommand(QStringLiteral(
        "SELECT \"Times\".\"lngID\" AS \"lngID\", \"Times\".\"memDescription\" AS "
        "\"memDescription\", \"Times\".\"dblHours\" AS \"dblHours\", \"Project "
        "Details\".\"lngProjectID\" AS \"lngProjectID\", \"Project Details\".\"strProjectNumber\" "
        "AS \"strProjectNumber\", \"Project Details\".\"strProjectName\" AS \"strProjectName\" "
        "FROM \"Times\" LEFT JOIN \"Project Details\" ON \"Project Details\".\"lngProjectID\" = "
        "\"Times\".\"lngProjectID\" WHERE \"Times\".\"lngUserID\" = ? AND \"Times\".\"datDate\" = "
        "? ORDER BY \"Times\".\"datDate\", \"Times\".\"lngID\""));
    command.setParameter(0, userID);
    command.setParameter(1, day);
    Recordset rs = globalCode::getRecordset(command);
    QList<DayEntry> entries;
    entries.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
        DayEntry entry;
        entry.id = records::longField(rs, QStringLiteral("lngID"));
        entry.description = rs.value(QStringLiteral("memDescription")).toString();
        entry.hours = records::hoursField(rs, QStringLiteral("dblHours"));
        // Without a project row (deleted) the label is empty.
        if (!rs.value(ProjectID).isNull())
            entry.projectLabel =
                labelOf(rs.value(ProjectNumber).toString(), rs.value(ProjectName).toString());
        entries.append(entry);
    }
    rs.close();
    return entries;
}

CalendarDays daysWithTimes(qint32 userID, const QDate& first, const QDate& last)
{
    // The page's days with entries, then one row with the user's first day (kind 1).
    Command command = globalCode::oneOffCommand(QStringLiteral(
        "SELECT \"datDate\", 0 AS \"intKind\" FROM \"Times\" WHERE \"lngUserID\" = ? AND "
        "\"datDate\" >= ? AND \"datDate\" <= ? GROUP BY \"datDate\" UNION ALL SELECT "
        "min(\"datDate\"), 1 FROM \"Times\" WHERE \"lngUserID\" = ?"));
    command.setParameter(0, userID);
    command.setParameter(1, first);
    command.setParameter(2, last);
    command.setParameter(3, userID);
    // The min() half of the UNION returns one row even for a user without entries. Its date is
    // then NULL, reads as an invalid QDate and is skipped, so firstEntry stays invalid.
    Recordset rs = command.open();
    CalendarDays days;
    for (; !rs.eof(); rs.moveNext()) {
        const QDate day = rs.value(QStringLiteral("datDate")).toDate();
        if (!day.isValid())
            continue;
        // GROUP BY gives each day of the page once. Kind 0 rows go into the set; the single kind 1
        // row is the first entry.
        if (rs.value(QStringLiteral("intKind")).toInt() == 1)
            days.firstEntry = day;
        else
            days.withTimes.insert(day);
    }
    rs.close();
    return days;
}

QList<QDate> missingDays(const CalendarDays& days, int year, int month, const QDate& today)
{
    QList<QDate> missing;
    if (!days.firstEntry.isValid())
        return missing;
    const QDate first(year, month, 1);
    // Starts at the later of the 1st and the first entry and steps one day at a time. It stops at
    // the first day of the next month or at today, whichever comes first, so today is never
    // missing. Example: first entry on the 10th, today the 20th: the weekdays 10 to 19 without
    // entries are returned.
    for (QDate day = std::max(first, days.firstEntry);
         day.isValid() && day.month() == month && day < today; day = day.addDays(1))
        if (day.dayOfWeek() <= Qt::Friday && !days.withTimes.contains(day))
            missing.append(day);
    return missing;
}

QDate weekStart(const QDate& day, int firstDayOfWeek)
{
    // Counts the days back to the week's first day, kept in 0..6 by adding 7. Example: a Wednesday
    // (3) with Sunday first (7) goes back (3 - 7 + 7) % 7 = 3 days; with Monday first (1) it goes
    // back 2.
    return day.addDays(-((day.dayOfWeek() - firstDayOfWeek + 7) % 7));
}

WeekHours hoursOfWeek(qint32 userID, const QDate& first)
{
    // The entries' hours come back one by one: each day's total adds the hours as the list shows
    // them, so the strip and the day's total never differ by a rounding.
    const QDate last = first.addDays(6);
    Command command = globalCode::oneOffCommand(
        QStringLiteral("SELECT \"datDate\", \"dblHours\" FROM \"Times\" WHERE \"lngUserID\" = ? "
                       "AND \"datDate\" >= ? AND \"datDate\" <= ?"));
    command.setParameter(0, userID);
    command.setParameter(1, first);
    command.setParameter(2, last);
    Recordset rs = command.open();
    WeekHours week;
    week.first = first;
    week.days.fill(0, 7);
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 offset = first.daysTo(rs.value(QStringLiteral("datDate")).toDate());
        // Offsets outside 0..6 are skipped, which keeps the index inside the seven totals.
        if (offset < 0 || offset > 6)
            continue;
        const float hours = records::hoursField(rs, QStringLiteral("dblHours"));
        // Each entry is rounded to its shown two decimals before it is added: a stored float near
        // 0.333 counts as 0.33, as it does in the day list's total.
        week.days[offset] += readNumber(formatHours(hours)).value_or(0);
    }
    rs.close();
    for (double day : week.days)
        week.total += day;
    return week;
}

QString weekDayCaption(const QDate& day)
{
    // The short date's format without the year and the separator that joins it.
    static const QRegularExpression year(QStringLiteral("[^dMy]*y+[^dMy]*$|^[^dMy]*y+[^dMy]*"));
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Removes the year together with the separator next to it, at the end or at the start.
    // "dd/MM/yyyy" becomes "dd/MM" and "yyyy-MM-dd" becomes "MM-dd". A format that was only a year
    // falls back to the day number.
    format.remove(year);
    if (format.isEmpty())
        format = QStringLiteral("d");
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(day, format);
}

QString getProjectLabel(qint32 projectID)
{
    return lookUpProject(projectID, [](const Recordset& rs) {
        return labelOf(rs.value(ProjectNumber).toString(), rs.value(ProjectName).toString());
    });
}

QString getProjectNumber(qint32 projectID)
{
    return lookUpProject(projectID,
                         [](const Recordset& rs) { return rs.value(ProjectNumber).toString(); });
}

QString getProjectName(qint32 projectID)
{
    return lookUpProject(projectID,
                         [](const Recordset& rs) { return rs.value(ProjectName).toString(); });
}

QList<ProjectChoice> allProjects()
{
    Command command = globalCode::oneOffCommand(
        QStringLiteral("SELECT \"lngProjectID\", \"strProjectNumber\", \"strProjectName\" FROM "
                       "\"Project Details\" ORDER BY %1, \"lngProjectID\"")
            .arg(byText(QStringLiteral("\"strProjectNumber\""))));
    Recordset rs = globalCode::getRecordset(command);
    QList<ProjectChoice> projects;
    projects.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext())
        projects.append(
            {records::longField(rs, ProjectID),
             labelOf(rs.value(ProjectNumber).toString(), rs.value(ProjectName).toString())});
    rs.close();
    return projects;
}

QString formatHours(double hours)
{
    return numbers().toString(hours, 'f', 2);
}

QString formatDialogHours(double hours)
{
    // Two decimals, the second dropped when it is a zero.
    QString text = formatHours(hours);
    // Only one character is chopped, so 7.00 keeps one decimal as "7.0" rather than becoming "7".
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored. Text that parses to infinity or not-a-number counts as no
    // number, as does anything that does not parse.
    const double value = numbers().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TypedHours readEntryHours(const QString& text)
{
    const std::optional<double> typed = readNumber(text);
    if (!typed)
        return {std::nullopt, QStringLiteral("You must include time for each timesheet entry")};
    // Both 0 and 24 are accepted; 24.01 or -0.5 gets the range refusal.
    if (*typed > 24 || *typed < 0)
        return {std::nullopt, QStringLiteral("Time must be between 0 and 24 hours")};
    // The hours as the record holds them (single precision), kept to two decimals.
    const double shown = readNumber(formatHours(float(*typed))).value_or(0);
    return {float(shown), QString()};
}

QString formatTotal(double total)
{
    // At most 15 significant digits hide the binary remainders of adding two-decimal values.
    QString text = numbers().toString(total, 'g', 15);
    // Totals closer to zero than 5e-16 show as 0, so the leftover of adding and subtracting
    // two-decimal values never appears as a tiny number in exponent form. Through the 15 digits,
    // 0.1 + 0.2 (0.30000000000000004) shows as 0.3.
    if (std::abs(total) < 5e-16)
        text = numbers().toString(0);
    return text + QStringLiteral(" hrs");
}

QString dayCaption(const QDate& day)
{
    const QLocale locale;
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') + shortDate(day);
}

QString shortDate(const QDate& day)
{
    return QLocale().toString(day, QLocale::ShortFormat);
}

QDate firstShownDay(int year, int month, int firstDayOfWeek)
{
    const QDate first(year, month, 1);
    // Counts the days of the previous month that come before the 1st on the first row. Example: a
    // month starting on Thursday (4) with Sunday first (7) has (4 - 7 + 7) % 7 = 4 such days, so
    // the page starts on the Sunday before.
    int before = (first.dayOfWeek() - firstDayOfWeek + 7) % 7;
    // A month that begins on the first week day gets a whole previous week instead of none. Its
    // 1st then sits on the page's second row.
    if (before == 0)
        before = 7;
    return first.addDays(-before);
}

} // namespace timesheetCode
