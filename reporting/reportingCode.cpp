/*
 * Builds the invoicing and detailed activity workbooks from record sets, and marks a range of
 * entries as invoiced. Each report runs its row loop twice through one lambda: first with no
 * workbook, only to count rows against Workbook::MaxRows, then with the workbook to write them.
 * The output file is asked for only after the count fits. The get* functions pass the Outcome to
 * shown(), which opens the file or shows a message, and hand any exception to errorForm.
 * markRangeInvoiced walks the un-invoiced entries in groups of MarkGroup, one transaction per
 * group and a savepoint per entry.
 */
#include "reporting/reportingCode.h"

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "records/transaction.h"
#include "reporting/reportFiles.h"
#include "reporting/workbook.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <exception>
#include <optional>

namespace reportingCode {
namespace {

// The module name given to errorForm, then the progress texts and the number format both reports
// share.
const QString Module = QStringLiteral("reportingCode");
const QString Querying = QStringLiteral("Querying Database......");
const QString Building = QStringLiteral("Building Excel Worksheet......");
const QString Completed = QStringLiteral("Report Completed");
const QString NoRecords = QStringLiteral("No Records Returned");
const QString TwoDecimals = QStringLiteral("#0.00");
// Sums below this are left out of the invoicing report.
constexpr double LeastSum = 0.001;
// Entries of 0.001 hours or less are left out of the detailed report. Hours are kept in single
// precision, where 0.001 is a little more than 0.001: the bound lies just above that value.
const char* const LeastEntryHours = "0.00100000005";
// Entries marked in one transaction.
constexpr int MarkGroup = 500;

// A number as "#0.00" shows it, kept as a number.
double twoDecimals(double value)
{
    // Rounds to the hundredth that "#0.00" shows, so sums of these values match the cells on
    // screen: 1.236 gives 123.6, rounded to 124, then 1.24. std::round takes halves away from
    // zero.
    return std::round(value * 100.0) / 100.0;
}

// The columns of a record set by name, looked up once.
class Columns
{
public:
    // The indexes are kept in the order the names are given, so an enum that lists the same
    // columns in the same order can index them.
    Columns(const Recordset& rs, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_index << rs.fieldIndex(QLatin1String(name));
    }
    // `i` is the position in the list of names given to the constructor, not a field index of the
    // record set.
    int operator[](int i) const { return m_index[i]; }

private:
    QList<int> m_index;
};

// What is said when a report would not fit on a worksheet; nothing has been written then.
Outcome tooManyRows(qint64 rows)
{
    // Carries no file. Both counts are written with the locale's digit grouping.
    return {Outcome::TooManyRows, QString(),
            QStringLiteral("This report would need %1 rows, more than the %2 rows a worksheet "
                           "can hold. Nothing has been written: please choose a shorter date "
                           "range.")
                .arg(QLocale().toString(rows), QLocale().toString(reporting::Workbook::MaxRows))};
}

// Both reports return this when the query returns no records, before any file is asked for.
Outcome noHours()
{
    return {Outcome::NoHours, QString(),
            QStringLiteral("No non-invoiced hours in the selected date range")};
}

// Tells the user what a report run from the screen came to; returns the file written, or "".
QString shown(const Outcome& outcome, const Progress& progress)
{
    // Only Written returns a file. "Report Completed" is shown only when a spreadsheet application
    // took the file, but the file is returned either way. NoUsers sets no progress text.
    switch (outcome.kind) {
    case Outcome::Written:
        if (reporting::openReport(outcome.file))
            progress.show(Completed);
        return outcome.file;
    case Outcome::NoHours:
        platform::messageBox(outcome.message, platform::Buttons::Ok);
        progress.show(NoRecords);
        break;
    case Outcome::TooManyRows:
        platform::messageBox(outcome.message, platform::Buttons::Ok);
        progress.show(QStringLiteral("No Report Written"));
        break;
    case Outcome::NoUsers:
        platform::messageBox(outcome.message, platform::Buttons::Ok, platform::Icon::None,
                             QStringLiteral("Select Users"));
        break;
    }
    return QString();
}

// A new file in the reports folder for the report named `report`, over the range.
OutputFile inReportsFolder(const QString& report, const QDate& start, const QDate& end)
{
    // The lambda captures by value, so the file, and the date and time in its name, come into
    // being only when the report calls it, after its rows have been counted.
    return
        [=] { return reporting::newReportFile(reporting::rangeDescription(report, start, end)); };
}

// The head of both reports: the title in A1, bold in 12 points, the column heads bold in row 2,
// and column A 16 characters wide.
void writeHeading(reporting::Workbook& book, const QString& title, const QStringList& heads)
{
    // Rows 1 and 2 are written first because the workbook takes rows from the top down: this must
    // run before anything is written at row 3 or below.
    book.writeText(1, 1, title);
    book.setCellBold(1, 1);
    book.setCellFontSize(1, 1, 12);
    for (int i = 0; i < heads.size(); ++i)
        book.writeText(2, i + 1, heads[i]);
    book.setRowBold(2);
    book.setColumnWidth(1, 16);
}

// The second worksheet of the invoicing report, "Chart": the hours per customer as a table
// (Customer | Hours) and a bar chart of that table beside it.
void writeChartSheet(reporting::Workbook& book,
                     const QList<std::pair<QString, double>>& perCustomer)
{
    // addSheet makes the new sheet current. The name has to be set before anything is written on
    // it, because setSheetName refuses a sheet that is already written.
    book.addSheet();
    book.setSheetName(QStringLiteral("Chart"));
    book.writeText(1, 1, QStringLiteral("Customer"));
    book.writeText(1, 2, QStringLiteral("Hours"));
    book.setRowBold(1);
    // The table starts under its head row, so the first customer goes on row 2. With no customers,
    // lastRow stays 1 and insertBarChart refuses the range 2 to 1. The caller skips this function
    // in that case.
    int row = 1;
    for (const auto& [customer, hours] : perCustomer) {
        ++row;
        book.writeText(row, 1, customer);
        book.writeNumber(row, 2, twoDecimals(hours), TwoDecimals);
    }
    book.autofitColumn(1);
    book.autofitColumn(2);
    reporting::Workbook::BarChart chart;
    chart.title = QStringLiteral("Hours per Customer");
    chart.valueAxis = QStringLiteral("Hours");
    chart.firstRow = 2;
    chart.lastRow = row;
    chart.categories = 1;
    chart.values = 2;
    // The chart is anchored at row 1, column 4 (D1), one empty column to the right of the table.
    book.insertBarChart(1, 4, chart);
}

} // namespace

// Does nothing when no text callback was given.
void Progress::show(const QString& words) const
{
    if (text)
        text(words);
}

// Does nothing when no step callback was given.
void Progress::advance(qint64 done, qint64 total) const
{
    if (step)
        step(done, total);
}

QString reportDate(const QDate& day)
{
    // Uses the default QLocale, so titles follow the system's settings.
    return QLocale().toString(day, QLocale::ShortFormat);
}

// ---- the invoicing report ----------------------------------------------------------------------

Outcome writeTimeReport(const QDate& start, const QDate& end, const OutputFile& file,
                        const Progress& progress)
{
    // Declared before anything can fail, so that a file opened through it is removed again if an
    // exception leaves this function before book.save().
    reporting::ReportFile report;
    progress.show(Querying);
    ProgramState& s = state();
    Command& command = s.commands.cmdInvoicingReport;
    // Parameters 0 and 1 of the command are the first and last day of the range.
    command.setParameter(0, start);
    command.setParameter(1, end);
    Recordset rs = globalCode::getRecordset(command);
    if (rs.eof())
        return noHours();
    // The order must match the names given to Columns below.
    enum { Customer, ProjectID, ProjectName, ProjectNumber, FirstName, LastName, Hours };
    const Columns c(rs, {"strCustomer", "lngProjectID", "strProjectName", "strProjectNumber",
                         "strFirstName", "strLastName", "SumOfdblHours"});
    // Used only for the progress figures.
    const qint64 total = rs.recordCount();

    // The hours per customer, in the order the customers first appear, summed as the report
    // shows them; a customer without a name is "No Customer", with or without a value.
    const QString noCustomer = QStringLiteral("No Customer");
    // The list keeps customers in the order they first appear, and the hash gives each name's
    // position in it. The Chart sheet gets the list's order without a search per row.
    QList<std::pair<QString, double>> perCustomer;
    QHash<QString, qsizetype> customerAt;
    // The rows, once to count them and once to write them: both runs take the same path.
    const auto run = [&](reporting::Workbook* book) -> qint64 {
        // Rows 1 and 2 hold the heading. Each new customer first moves `row` on by one, so a blank
        // row goes above every customer's first line. With one customer and one entry: row 3 stays
        // blank, row 4 is written, and 4 is returned.
        qint64 row = 3;
        // A sentinel that the first customer's name is compared against, so the first record with
        // a customer opens a group.
        QString lastCustomer = QStringLiteral("InitialValue");
        qint32 lastProject = 0;
        qint64 done = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Progress is reported only while writing, every 256 records. `done` counts skipped
            // records too, so it reaches `total`.
            if (book && (++done % 256) == 0)
                progress.advance(done, total);
            const QVariant hours = rs.value(c[Hours]);
            // Records without hours, or under LeastSum, take no row and add nothing to the chart.
            if (hours.isNull() || hours.toDouble() < LeastSum)
                continue;
            const QVariant customer = rs.value(c[Customer]);
            // An absent customer never counts as another customer.
            if (!customer.isNull() && customer.toString() != lastCustomer) {
                if (book)
                    book->insertRow(int(row));
                ++row;
                lastCustomer = customer.toString();
                if (book)
                    book->writeText(int(row), 1,
                                    lastCustomer.isEmpty() ? noCustomer : lastCustomer);
            }
            const qint32 project = rs.value(c[ProjectID]).toInt();
            // The project number and name are written only on the first row of a run of equal
            // project identifiers. Later rows of the run leave columns 2 and 3 empty.
            if (project != lastProject) {
                if (book) {
                    book->writeText(int(row), 2, rs.value(c[ProjectNumber]).toString());
                    book->writeText(int(row), 3, rs.value(c[ProjectName]).toString());
                }
                lastProject = project;
            }
            if (book) {
                // The same rounded value is written and summed, so each customer's sum in the
                // Chart table adds up the cells shown.
                const double shownHours = twoDecimals(hours.toDouble());
                book->writeText(int(row), 4,
                                rs.value(c[FirstName]).toString() + u' ' +
                                    rs.value(c[LastName]).toString());
                book->writeNumber(int(row), 5, shownHours, TwoDecimals);
                // For the chart a null customer and an empty one both fall under "No Customer". In
                // column A only a non-null customer starts a group.
                const QString name =
                    customer.toString().isEmpty() ? noCustomer : customer.toString();
                auto at = customerAt.constFind(name);
                if (at == customerAt.cend()) {
                    at = customerAt.insert(name, perCustomer.size());
                    perCustomer.append({name, 0.0});
                }
                // Summed only in the writing run: the counting run has no book, so the dry run
                // leaves perCustomer empty.
                perCustomer[*at].second += shownHours;
            }
            ++row;
        }
        return row - 1;
    };
    // The dry run: nothing is written and no file is made. A report that would not fit ends here
    // with TooManyRows.
    if (const qint64 rows = run(nullptr); rows > reporting::Workbook::MaxRows)
        return tooManyRows(rows);

    progress.show(Building);
    // The only place the output file is made. ReportFile then owns it, so a failure from here
    // until the save removes it.
    reporting::Workbook& book = report.open(file());
    // Tells the screen, once with 0, that writing begins, before the first row.
    progress.advance(0, total);
    writeHeading(book,
                 QStringLiteral("Invoicing Report: Between ") + reportDate(start) +
                     QStringLiteral(" and ") + reportDate(end),
                 {QStringLiteral("Customer"), QStringLiteral("Project Number"),
                  QStringLiteral("Project Name"), QStringLiteral("Name"), QStringLiteral("Hours")});
    // Runs the loop again from rs.moveFirst with fresh row and grouping state, this time writing
    // the cells.
    run(&book);
    // Column 1 keeps the fixed width writeHeading gave it. The others are fitted to their contents
    // when the book is saved.
    for (int column = 2; column <= 6; ++column)
        book.autofitColumn(column);
    // No Chart sheet when no record had hours to sum, since insertBarChart needs at least one row.
    if (!perCustomer.isEmpty())
        writeChartSheet(book, perCustomer);
    progress.advance(total, total);
    // If saving throws, the exception passes through and ReportFile removes the unfinished file.
    book.save();
    return {Outcome::Written, report.path(), QString()};
}

QString getTimeReport(const QDate& start, const QDate& end, const Progress& progress)
{
    // Catches everything, including failures from opening the file or the message boxes in
    // shown(), and reports them under this function's name.
    try {
        return shown(writeTimeReport(
                         start, end,
                         inReportsFolder(QStringLiteral("Invoicing Report"), start, end), progress),
                     progress);
    } catch (...) {
        errorForm(Module, QStringLiteral("getTimeReport"));
        return QString();
    }
}

// ---- the detailed activity report ------------------------------------------------------------

QString detailedUserFilter(const QList<qint32>& users)
{
    // Only the numeric identifiers enter the text. An empty list would give "AND () ", but
    // writeDetailedTimeReport builds the filter only when at least one user was chosen.
    QStringList each;
    for (qint32 id : users)
        each << QStringLiteral("\"Times\".\"lngUserID\"=") + QString::number(id);
    return QStringLiteral("AND (") + each.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

UserChoice chooseUsers(const QList<qint32>& ids)
{
    // The users as the range dialog's lists hold them.
    QHash<qint32, QString> names;
    // Every user, by identifier. If an identifier came twice in the record set, the later name
    // would replace the earlier one.
    Recordset rs = globalCode::getRecordset(state().commands.cmdUsersByName);
    const Columns c(rs, {"lngUserID", "strFirstName", "strLastName"});
    for (; !rs.eof(); rs.moveNext())
        names.insert(rs.value(c[0]).toInt(),
                     rs.value(c[1]).toString() + u' ' + rs.value(c[2]).toString());
    UserChoice choice;
    choice.allUsers = false;
    QSet<qint32> chosen;
    // Throws on the first unknown identifier, even when earlier ones were valid, so no partial
    // choice is returned.
    for (qint32 id : ids) {
        const auto name = names.constFind(id);
        if (name == names.cend())
            throw Failure(Failure::ItemNotFound,
                          QStringLiteral("There is no user with the identifier %1.").arg(id));
        // A repeated identifier keeps its first position and is not listed again.
        if (chosen.contains(id))
            continue;
        chosen.insert(id);
        choice.selected.append({id, *name});
    }
    // For example, 5 users and ids {3, 3, 7} give 2 distinct chosen users, so 3 are left.
    choice.unselectedLeft = int(names.size() - chosen.size());
    return choice;
}

Outcome writeDetailedTimeReport(const QDate& start, const QDate& end, const UserChoice& users,
                                const OutputFile& file, const Progress& progress)
{
    // Declared first for the same reason as in writeTimeReport: a file opened through it is
    // removed if the report fails before saving.
    reporting::ReportFile report;
    progress.show(Querying);
    // Checked before the query, so no database work or file comes of an empty choice.
    if (users.selected.isEmpty() && !users.allUsers)
        return {Outcome::NoUsers, QString(),
                QStringLiteral("You must select some users to report on")};
    // Every user chosen is the same as all users.
    const bool chosen = users.unselectedLeft > 0 && !users.allUsers;
    QList<qint32> ids;
    QStringList names;
    for (const UserChoice::User& user : users.selected) {
        ids << user.id;
        names << user.name;
    }
    ProgramState& s = state();
    Command& command = s.commands.cmdDetailedReport;
    // The statement text is rebuilt on every call: the hours bound goes in as literal text, and
    // the user filter only when users were chosen. The parameters are set after the text.
    command.setText(globalCode::detailedReportStatement(
        QStringLiteral("AND \"Times\".\"dblHours\" > %1 ").arg(QLatin1String(LeastEntryHours)) +
        (chosen ? detailedUserFilter(ids) : QString())));
    command.setParameter(0, start);
    command.setParameter(1, end);
    Recordset rs = globalCode::getRecordset(command);
    // Nothing matched: NoHours, and no file is asked for.
    if (rs.eof())
        return noHours();
    // The order must match the names given to Columns below.
    enum {
        Day,
        Customer,
        ProjectName,
        ProjectNumber,
        User,
        FirstName,
        LastName,
        Description,
        Hours
    };
    const Columns c(rs, {"datDate", "strCustomer", "strProjectName", "strProjectNumber",
                         "lngUserID", "strFirstName", "strLastName", "memDescription", "dblHours"});
    const qint64 total = rs.recordCount();

    const auto run = [&](reporting::Workbook* book) -> qint64 {
        // Rows 1 and 2 are the heading. The first record's day differs from the invalid
        // previousDay, so row 3 gets the first "Reporting Day" line and its entries start at row
        // 4.
        qint64 row = 3;
        QDate previousDay;
        // 0 means no day has been opened yet. The check further down closes a day's totals only
        // when one was opened.
        qint32 previousUser = 0;
        QString previousName;
        // The sums are kept in double precision, so that a long range adds up exactly to
        // the hundredth shown.
        double userTotal = 0, dayTotal = 0, periodTotal = 0;
        qint64 done = 0;
        // In the counting run it writes nothing, but its callers still move `row` on, so both runs
        // count the same rows.
        const auto totalLine = [&](qint64 at, const QString& words, double sum, double size) {
            if (!book)
                return;
            book->writeText(int(at), 6, words);
            book->writeNumber(int(at), 7, twoDecimals(sum), TwoDecimals);
            book->setRowBold(int(at));
            book->setRowFontSize(int(at), size);
        };
        const auto userTotalLine = [&](qint64 at) {
            totalLine(at, previousName + QStringLiteral(" Daily Total"), userTotal, 10);
        };
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            if (book && (++done % 256) == 0)
                progress.advance(done, total);
            const QDate day = rs.value(c[Day]).toDate();
            const qint32 user = rs.value(c[User]).toInt();
            const QString name =
                rs.value(c[FirstName]).toString() + u' ' + rs.value(c[LastName]).toString();
            if (day != previousDay) {
                // On a new day the previous user's total goes at `row` and the day's total at row
                // + 1. The new day's heading follows at row + 2.
                if (previousUser > 0) {
                    userTotalLine(row);
                    totalLine(row + 1, QStringLiteral("Grand Total for Day"), dayTotal, 12);
                    row += 2;
                }
                if (book)
                    book->writeText(int(row), 1,
                                    QStringLiteral("Reporting Day: ") + reportDate(day));
                ++row;
                previousDay = day;
                previousUser = user;
                previousName = name;
                userTotal = 0;
                dayTotal = 0;
            }
            // A change of user within a day closes the previous user's total on a line of its own.
            // At a new day the user was already set above, so no extra line comes.
            if (user != previousUser) {
                userTotalLine(row);
                ++row;
                previousUser = user;
                previousName = name;
                userTotal = 0;
            }
            // The sums take the unrounded hours. Each total is rounded only when written, while
            // each entry's cell shows its own rounded hours.
            const double hours = rs.value(c[Hours]).toDouble();
            userTotal += hours;
            dayTotal += hours;
            periodTotal += hours;
            if (book) {
                book->writeText(int(row), 2, name);
                book->writeText(int(row), 3, rs.value(c[Customer]).toString());
                book->writeText(int(row), 4, rs.value(c[ProjectNumber]).toString());
                book->writeText(int(row), 5, rs.value(c[ProjectName]).toString());
                book->writeText(int(row), 6, rs.value(c[Description]).toString());
                book->writeNumber(int(row), 7, twoDecimals(hours), TwoDecimals);
            }
            ++row;
        }
        // The record set is known to be non-empty, so the last user and day are always open here.
        // Row + 2 stays blank before the period total.
        userTotalLine(row);
        totalLine(row + 1, QStringLiteral("Grand Total for Day"), dayTotal, 12);
        totalLine(row + 3, QStringLiteral("Grand Total for Period"), periodTotal, 12);
        return row + 3;
    };
    if (const qint64 rows = run(nullptr); rows > reporting::Workbook::MaxRows)
        return tooManyRows(rows);

    progress.show(Building);
    reporting::Workbook& book = report.open(file());
    progress.advance(0, total);
    writeHeading(book,
                 QStringLiteral("Detailed Activity Report: Between ") + reportDate(start) +
                     QStringLiteral(" and ") + reportDate(end) +
                     (chosen ? QStringLiteral(" for users: ") + names.join(u',')
                             : QStringLiteral(" for ALL USERS")),
                 {QStringLiteral("Date"), QStringLiteral("User Name"), QStringLiteral("Customer"),
                  QStringLiteral("Project Number"), QStringLiteral("Project Name"),
                  QStringLiteral("Activity Description"), QStringLiteral("Time")});
    run(&book);
    // As in the invoicing report, column 1 keeps the width writeHeading set.
    for (int column = 2; column <= 6; ++column)
        book.autofitColumn(column);
    progress.advance(total, total);
    book.save();
    return {Outcome::Written, report.path(), QString()};
}

QString getDetailedTimeReport(const QDate& start, const QDate& end, const UserChoice& users,
                              const Progress& progress)
{
    try {
        return shown(writeDetailedTimeReport(
                         start, end, users,
                         inReportsFolder(QStringLiteral("Detailed Activity Report"), start, end),
                         progress),
                     progress);
    } catch (...) {
        errorForm(Module, QStringLiteral("getDetailedTimeReport"));
        return QString();
    }
}

// ---- marking invoiced --------------------------------------------------------------------------

QString markInvoicedQuestion()
{
    return QStringLiteral("Warning: If you mark a range of times as invoiced they will no longer "
                          "appear \nin Invoicing reports and users will no longer be able to edit "
                          "them.\n\nAre you sure you wish to mark this date range as Invoiced?");
}

qint64 markRangeInvoiced(const QDate& start, const QDate& end, const Progress& progress)
{
    // Counts only entries whose group finished its transaction, so after a failure it still tells
    // how many stayed marked.
    qint64 marked = 0;
    // Set only after a group's transaction has finished.
    QString lastMarked; // the progress text of the last entry written for good
    try {
        ProgramState& s = state();
        Command& command = s.commands.cmdUninvoicedTimes;
        command.setParameter(0, start);
        command.setParameter(1, end);
        Recordset rs = globalCode::getRecordset(command);
        if (rs.eof()) {
            progress.show(NoRecords);
            return 0;
        }
        const Columns c(rs, {"lngID"});
        const qint64 total = rs.recordCount();
        progress.advance(0, total);
        Connection& connection = s.cnnMain;
        // The record set's position carries over from one group to the next: each inner loop
        // starts where the last one stopped.
        rs.moveFirst();
        while (!rs.eof()) {
            qint64 inGroup = 0;
            QString lastText;
            // A refused entry ends its group: the entries of the group before it are written
            // all the same, and the refusal goes on once they are.
            std::exception_ptr refused;
            records::inTransaction([&] {
                // At most MarkGroup entries per transaction: 1200 entries make groups of 500, 500
                // and 200, so three transactions.
                for (; !rs.eof() && inGroup < MarkGroup; rs.moveNext()) {
                    // A savepoint per entry lets one refused update be undone alone, without
                    // losing the entries of the group before it.
                    connection.execute(QStringLiteral("SAVEPOINT mark"));
                    try {
                        rs.setValue(QStringLiteral("blnInvoiced"), true);
                        rs.update();
                    } catch (...) {
                        connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT mark"));
                        refused = std::current_exception();
                        // Returning normally from the lambda lets inTransaction finish the group
                        // with the entries marked before the refused one.
                        return;
                    }
                    connection.execute(QStringLiteral("RELEASE SAVEPOINT mark"));
                    lastText = QStringLiteral("Time Record ID= ") + rs.value(c[0]).toString() +
                               QStringLiteral(" updated");
                    ++inGroup;
                }
            });
            // Only reached when inTransaction returns. The group is counted before the refusal is
            // raised again, so the returned count includes it.
            marked += inGroup;
            if (inGroup > 0)
                lastMarked = lastText;
            if (refused)
                std::rethrow_exception(refused);
            // The screen hears of a group once it is written, so that nothing else runs inside
            // the transaction while it paints.
            progress.show(lastText);
            progress.advance(marked, total);
        }
        progress.show(QString::number(marked) + QStringLiteral(" records updated"));
    } catch (...) {
        // Shows the last entry actually marked, if any, before the error window.
        if (!lastMarked.isEmpty())
            progress.show(lastMarked);
        errorForm(Module, QStringLiteral("markRangeInvoiced"));
    }
    // Returned on failure too: the number of entries that stayed marked.
    return marked;
}

} // namespace reportingCode
