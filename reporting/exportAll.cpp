#include "reporting/exportAll.h"

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/currency.h"
#include "records/program_state.h"
#include "reporting/reportFiles.h"
#include "reporting/workbook.h"
#include "store/commands.h"
#include "store/valueKinds.h"

#include <QLocale>
#include <QSqlQuery>

namespace reportingCode {
namespace {

// A table read straight from the shared connection, one row at a time.
class TableSource : public RecordSource
{
public:
    TableSource(Connection& connection, const QString& table, QStringList names)
        : m_names(std::move(names))
        , m_query(connection.prepare(QStringLiteral("SELECT * FROM %1").arg(quoteName(table))))
    {
        connection.run(m_query, QStringLiteral("Cannot read the table \"%1\"").arg(table));
        for (const QString& name : std::as_const(m_names)) {
            m_kinds << kindOf(name);
            m_currency << name.startsWith(QLatin1String("cur"));
        }
    }
    QStringList names() const override { return m_names; }
    bool next(QVariantList& row) override
    {
        if (!m_query.next())
            return false;
        row.resize(m_names.size());
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            QVariant value = normalise(m_kinds.at(i), m_query.value(int(i)));
            // An amount as the money it is (1000.25), not as the ten-thousandths it is kept in.
            if (m_currency.at(i) && !value.isNull())
                value = Currency::fromUnits(value.toLongLong()).toDouble();
            row[i] = std::move(value);
        }
        return true;
    }

private:
    QStringList m_names;
    QList<ValueKind> m_kinds;
    QList<bool> m_currency;
    QSqlQuery m_query;
};

// The column names of a table in its order, read through the query executor so that a desk
// whose login has gone is told so and ends, as at any other query.
QStringList columnsOf(const QString& table)
{
    Command command = globalCode::oneOffCommand(
        QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quoteName(table)));
    Recordset rs = globalCode::getRecordset(command);
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.fieldName(i);
    rs.close();
    return names;
}

} // namespace

CopiedTable excelPrintRecordSet(RecordSource& records, const QString& name,
                                reporting::Workbook& book)
{
    book.setSheetName(name);
    CopiedTable copied;
    QVariantList row;
    if (!records.next(row))
        return copied; // an empty table: the sheet keeps its name and stays blank
    const QStringList names = records.names();
    for (int i = 0; i < names.size(); ++i)
        book.writeText(1, i + 1, names.at(i));
    int at = 2;
    do {
        if (at > reporting::Workbook::MaxRows) {
            copied.complete = false;
            break;
        }
        for (int i = 0; i < row.size(); ++i)
            book.writeValue(at, i + 1, row.at(i));
        ++at;
        ++copied.rows;
    } while (records.next(row));
    return copied;
}

QString exportAllRecords()
{
    static const QStringList tables{QStringLiteral("Project Details"), QStringLiteral("Times"),
                                    QStringLiteral("User Details"),
                                    QStringLiteral("Users Logged In")};
    // Removed again unless the workbook was saved: no half-made export is left behind.
    reporting::ReportFile file;
    reporting::Workbook& book =
        file.open(reporting::newReportFile(QStringLiteral("All records")), 3);

    QStringList problems;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables.at(i);
        if (i < 3)
            book.selectSheet(int(i) + 1);
        else
            book.addSheet();
        try {
            TableSource source(state().cnnMain, table, columnsOf(table));
            const CopiedTable copied = excelPrintRecordSet(source, table, book);
            if (!copied.complete)
                problems << QStringLiteral("The table \"%1\" has more rows than a worksheet holds: "
                                           "only its first %2 rows were exported.")
                                .arg(table, QLocale().toString(copied.rows));
        } catch (const Failure& failed) {
            if (book.sheetName() != table && book.lastRow() == 0)
                book.setSheetName(table);
            problems << QStringLiteral("The table \"%1\" could not be exported: %2")
                            .arg(table, failed.description());
        }
    }
    book.save();
    reporting::openReport(file.path());
    if (!problems.isEmpty())
        platform::messageBox(QStringLiteral("The export is not complete.\n\n") +
                                 problems.join(QLatin1Char('\n')),
                             platform::Buttons::Ok, platform::Icon::Warning);
    return file.path();
}

} // namespace reportingCode
