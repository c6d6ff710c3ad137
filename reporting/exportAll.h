#pragma once
// The export of every record: each table of the database on a worksheet of its own, in a new
// workbook saved in the reports folder and opened with the desktop.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace reporting {
class Workbook;
}

namespace reportingCode {

// The rows of one table as they are read, front to back, so that a large table streams to the
// worksheet instead of being held whole.
class RecordSource
{
public:
    virtual ~RecordSource() = default;
    // The column names, in the table's order.
    virtual QStringList names() const = 0;
    // The next row's values (as the program reads them) into row; false after the last.
    virtual bool next(QVariantList& row) = 0;
};

// What excelPrintRecordSet copied of a table.
struct CopiedTable
{
    qint64 rows = 0;      // rows written below the header
    bool complete = true; // false when the table had more rows than the worksheet holds
};

// Names the current worksheet of book, and, unless the table is empty, writes the column names
// into row 1 and each row below them, every value as read. Rows past the worksheet's last are
// not written (complete is then false). A failure on the way is raised to the caller with the
// rows written so far left on the sheet.
CopiedTable excelPrintRecordSet(RecordSource& records, const QString& name,
                                reporting::Workbook& book);

// The export: the tables "Project Details", "Times", "User Details" and "Users Logged In" on
// worksheets 1 to 4 named after them, saved in the reports folder and opened with the desktop.
// A table that could not be copied whole is named to the user with the reason, and the others are
// still exported. Returns the file, or "" when none was written. A failure to make or save the
// workbook is raised to the caller, and no file is left.
QString exportAllRecords();

} // namespace reportingCode
