#include "reporting/reportingCode.h"

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "reporting/reportFiles.h"
#include "reporting/workbook.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <optional>

namespace reportingCode {
namespace {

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
    return std::round(value * 100.0) / 100.0;
}

// The columns of a record set by name, looked up once.
class Columns
{
public:
    Columns(const Recordset& rs, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            int found = -1;
            for (int i = 0; i < rs.fieldCount(); ++i)
                if (rs.fieldName(i) == QLatin1String(name))
                    found = i;
            if (found < 0)
                throw Failure(Failure::ItemNotFound,
                              QStringLiteral("Item cannot be found in the collection corresponding "
                                             "to the requested name or ordinal (%1).")
                                  .arg(QLatin1String(name)));
            m_index << found;
        }
    }
    int operator[](int i) const { return m_index[i]; }

private:
    QList<int> m_index;
};

// Says, before anything is written, that a report would not fit on a worksheet.
bool fitsOnASheet(qint64 rows, const Progress& progress)
{
    if (rows <= reporting::Workbook::MaxRows)
        return true;
    platform::messageBox(
        QStringLiteral("This report would need %1 rows, more than the %2 rows a worksheet can "
                       "hold. Nothing has been written: please choose a shorter date range.")
            .arg(QLocale().toString(rows), QLocale().toString(reporting::Workbook::MaxRows)),
        platform::Buttons::Ok);
    progress.show(QStringLiteral("No Report Written"));
    return false;
}

// A workbook being written for a report: removed again when the report fails before it was
// saved, so that no unfinished report is taken for a whole one.
struct ReportFile
{
    QString path;
    std::optional<reporting::Workbook> book;
    ~ReportFile()
    {
        if (!path.isEmpty() && (!book || !book->isSaved()))
            QFile::remove(path);
    }
    void open(const QString& description)
    {
        path = reporting::newReportFile(description);
        book.emplace(path);
    }
    // Saves, then opens with the desktop; true when it opened.
    bool finish()
    {
        book->save();
        return reporting::openReport(path);
    }
};

void noHoursMessage(const Progress& progress)
{
    platform::messageBox(QStringLiteral("No non-invoiced hours in the selected date range"),
                         platform::Buttons::Ok);
    progress.show(NoRecords);
}

// The head of both reports: the title in A1, bold in 12 points, the column heads bold in row 2,
// and column A 16 characters wide.
void writeHeading(reporting::Workbook& book, const QString& title, const QStringList& heads)
{
    book.writeText(1, 1, title);
    book.setCellBold(1, 1);
    book.setCellFontSize(1, 1, 12);
    for (int i = 0; i < heads.size(); ++i)
        book.writeText(2, i + 1, heads[i]);
    book.setRowBold(2);
    book.setColumnWidth(1, 16);
}

} // namespace

void Progress::show(const QString& words) const
{
    if (text)
        text(words);
}

void Progress::advance(qint64 done, qint64 total) const
{
    if (step)
        step(done, total);
}

QString reportDate(const QDate& day)
{
    return QLocale().toString(day, QLocale::ShortFormat);
}

// ---- the invoicing report ----------------------------------------------------------------------

QString getTimeReport(const QDate& start, const QDate& end, const Progress& progress)
{
    ReportFile report;
    try {
        progress.show(Querying);
        ProgramState& s = state();
        Command& command = s.commands.cmdInvoicingReport;
        command.setParameter(0, start);
        command.setParameter(1, end);
        Recordset rs = globalCode::getRecordset(command);
        if (rs.eof()) {
            noHoursMessage(progress);
            return QString();
        }
        enum { Customer, ProjectID, ProjectName, ProjectNumber, FirstName, LastName, Hours };
        const Columns c(rs, {"strCustomer", "lngProjectID", "strProjectName", "strProjectNumber",
                             "strFirstName", "strLastName", "SumOfdblHours"});
        const qint64 total = rs.recordCount();

        // The rows, once to count them and once to write them: both runs take the same path.
        const auto run = [&](reporting::Workbook* book) -> qint64 {
            qint64 row = 3;
            QString lastCustomer = QStringLiteral("InitialValue");
            qint32 lastProject = 0;
            qint64 done = 0;
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                if (book && (++done % 256) == 0)
                    progress.advance(done, total);
                const QVariant hours = rs.value(c[Hours]);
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
                                        lastCustomer.isEmpty() ? QStringLiteral("No Customer")
                                                               : lastCustomer);
                }
                const qint32 project = rs.value(c[ProjectID]).toInt();
                if (project != lastProject) {
                    if (book) {
                        book->writeText(int(row), 2, rs.value(c[ProjectNumber]).toString());
                        book->writeText(int(row), 3, rs.value(c[ProjectName]).toString());
                    }
                    lastProject = project;
                }
                if (book) {
                    book->writeText(int(row), 4,
                                    rs.value(c[FirstName]).toString() + u' ' +
                                        rs.value(c[LastName]).toString());
                    book->writeNumber(int(row), 5, twoDecimals(hours.toDouble()), TwoDecimals);
                }
                ++row;
            }
            return row - 1;
        };
        if (!fitsOnASheet(run(nullptr), progress))
            return QString();

        progress.show(Building);
        report.open(reporting::rangeDescription(QStringLiteral("Invoicing Report"), start, end));
        reporting::Workbook& book = *report.book;
        progress.advance(0, total);
        writeHeading(book,
                     QStringLiteral("Invoicing Report: Between ") + reportDate(start) +
                         QStringLiteral(" and ") + reportDate(end),
                     {QStringLiteral("Customer"), QStringLiteral("Project Number"),
                      QStringLiteral("Project Name"), QStringLiteral("Name"),
                      QStringLiteral("Hours")});
        run(&book);
        for (int column = 2; column <= 6; ++column)
            book.autofitColumn(column);
        progress.advance(total, total);
        if (report.finish())
            progress.show(Completed);
        return report.path;
    } catch (...) {
        errorForm(Module, QStringLiteral("getTimeReport"));
        return QString();
    }
}

// ---- the detailed activity report ------------------------------------------------------------

QString detailedUserFilter(const QList<qint32>& users)
{
    QStringList each;
    for (qint32 id : users)
        each << QStringLiteral("\"Times\".\"lngUserID\"=") + QString::number(id);
    return QStringLiteral("AND (") + each.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

QString getDetailedTimeReport(const QDate& start, const QDate& end, const UserChoice& users,
                              const Progress& progress)
{
    ReportFile report;
    try {
        progress.show(Querying);
        if (users.selected.isEmpty() && !users.allUsers) {
            platform::messageBox(QStringLiteral("You must select some users to report on"),
                                 platform::Buttons::Ok, platform::Icon::None,
                                 QStringLiteral("Select Users"));
            return QString();
        }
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
        command.setText(globalCode::detailedReportStatement(
            QStringLiteral("AND \"Times\".\"dblHours\" > %1 ").arg(QLatin1String(LeastEntryHours)) +
            (chosen ? detailedUserFilter(ids) : QString())));
        command.setParameter(0, start);
        command.setParameter(1, end);
        Recordset rs = globalCode::getRecordset(command);
        if (rs.eof()) {
            noHoursMessage(progress);
            return QString();
        }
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
        const Columns c(rs,
                        {"datDate", "strCustomer", "strProjectName", "strProjectNumber",
                         "lngUserID", "strFirstName", "strLastName", "memDescription", "dblHours"});
        const qint64 total = rs.recordCount();

        const auto run = [&](reporting::Workbook* book) -> qint64 {
            qint64 row = 3;
            QDate previousDay;
            qint32 previousUser = 0;
            QString previousName;
            // The sums are kept in double precision, so that a long range adds up exactly to
            // the hundredth shown.
            double userTotal = 0, dayTotal = 0, periodTotal = 0;
            qint64 done = 0;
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
                if (user != previousUser) {
                    userTotalLine(row);
                    ++row;
                    previousUser = user;
                    previousName = name;
                    userTotal = 0;
                }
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
            userTotalLine(row);
            totalLine(row + 1, QStringLiteral("Grand Total for Day"), dayTotal, 12);
            totalLine(row + 3, QStringLiteral("Grand Total for Period"), periodTotal, 12);
            return row + 3;
        };
        if (!fitsOnASheet(run(nullptr), progress))
            return QString();

        progress.show(Building);
        report.open(
            reporting::rangeDescription(QStringLiteral("Detailed Activity Report"), start, end));
        reporting::Workbook& book = *report.book;
        progress.advance(0, total);
        writeHeading(book,
                     QStringLiteral("Detailed Activity Report: Between ") + reportDate(start) +
                         QStringLiteral(" and ") + reportDate(end) +
                         (chosen ? QStringLiteral(" for users: ") + names.join(u',')
                                 : QStringLiteral(" for ALL USERS")),
                     {QStringLiteral("Date"), QStringLiteral("User Name"),
                      QStringLiteral("Customer"), QStringLiteral("Project Number"),
                      QStringLiteral("Project Name"), QStringLiteral("Activity Description"),
                      QStringLiteral("Time")});
        run(&book);
        for (int column = 2; column <= 6; ++column)
            book.autofitColumn(column);
        progress.advance(total, total);
        if (report.finish())
            progress.show(Completed);
        return report.path;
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
    qint64 marked = 0;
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
        const bool sqlite = connection.engine() == Engine::SQLite;
        rs.moveFirst();
        while (!rs.eof()) {
            // SQLite takes the write lock at once, so that a desk writing meanwhile waits for
            // the group instead of failing halfway.
            connection.execute(sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                      : QStringLiteral("BEGIN"));
            const quint64 generation = connection.generation();
            qint64 inGroup = 0;
            QString lastText;
            try {
                for (; !rs.eof() && inGroup < MarkGroup; rs.moveNext()) {
                    // A refused entry leaves the group's earlier entries to be written.
                    connection.execute(QStringLiteral("SAVEPOINT mark"));
                    try {
                        rs.setValue(QStringLiteral("blnInvoiced"), true);
                        rs.update();
                    } catch (...) {
                        connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT mark"));
                        throw;
                    }
                    connection.execute(QStringLiteral("RELEASE SAVEPOINT mark"));
                    lastText = QStringLiteral("Time Record ID= ") + rs.value(c[0]).toString() +
                               QStringLiteral(" updated");
                    ++inGroup;
                }
            } catch (...) {
                // The entries of the group before the refused one are kept.
                connection.execute(QStringLiteral("COMMIT"));
                marked += inGroup;
                if (inGroup > 0)
                    lastMarked = lastText;
                throw;
            }
            try {
                connection.execute(QStringLiteral("COMMIT"));
            } catch (...) {
                if (connection.isOpen() && connection.generation() == generation) {
                    try {
                        connection.execute(QStringLiteral("ROLLBACK"));
                    } catch (...) {
                        // A connection that failed this far has ended the transaction itself.
                    }
                }
                throw;
            }
            // The screen hears of a group once it is written, so that nothing else runs inside
            // the transaction while it paints.
            marked += inGroup;
            lastMarked = lastText;
            progress.show(lastText);
            progress.advance(marked, total);
        }
        progress.show(QString::number(marked) + QStringLiteral(" records updated"));
    } catch (...) {
        if (!lastMarked.isEmpty())
            progress.show(lastMarked);
        errorForm(Module, QStringLiteral("markRangeInvoiced"));
    }
    return marked;
}

} // namespace reportingCode
