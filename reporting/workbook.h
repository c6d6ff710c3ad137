#pragma once
// A spreadsheet workbook written as a real .xlsx file: worksheets, cells holding text, numbers,
// dates and truth values, column widths (set, or fitted to what a column holds), bold and font
// size for a cell or a whole row, a blank row inserted at the row being written, and bar charts
// drawn from a table on a worksheet.
//
// Rows stream to the file as they are finished (constant-memory mode), so a sheet of a million
// rows takes no more memory than one row. The price: the rows of a sheet are written from the
// top down. A cell, or the formats of a cell or a row, may be changed only in the row being
// written or a row below it; reaching back into a finished row raises a Failure instead of
// losing the value. Rows and columns are counted from 1, as a spreadsheet shows them.

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

namespace reporting {

class Workbook
{
public:
    // The most rows and columns a worksheet holds.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    // The most characters a cell holds.
    static constexpr int MaxTextLength = 32767;

    // A new workbook to be saved as path, with `sheets` worksheets; the first is the current one.
    // Without constantMemory every row stays in memory until the workbook is saved.
    explicit Workbook(const QString& path, int sheets = 1, bool constantMemory = true);
    // A workbook that was never saved is dropped; no file is written.
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString path() const;

    // ---- worksheets ----
    int sheetCount() const;
    // Adds a worksheet after the last one and makes it the current one.
    void addSheet();
    // Makes worksheet `index` (from 1) the current one.
    void selectSheet(int index);
    int currentSheet() const;
    // Names the current worksheet. A worksheet keeps the name it had when its first cell was
    // written; naming it afterwards raises a Failure. Names the spreadsheet refuses (too long,
    // holding []:*?/\ or taken by another sheet) raise a Failure when the sheet is first written.
    void setSheetName(const QString& name);
    QString sheetName() const;

    // ---- cells of the current worksheet ----
    void writeText(int row, int column, const QString& text);
    // numberFormat as the spreadsheet writes it ("#0.00"); empty: the general format.
    void writeNumber(int row, int column, double value, const QString& numberFormat = QString());
    void writeDate(int row, int column, const QDate& day);
    void writeBool(int row, int column, bool value);
    // A value as a database field holds it: text, a number, a date (or date and time), a truth
    // value; a null value leaves the cell empty.
    void writeValue(int row, int column, const QVariant& value);

    void setCellBold(int row, int column, bool bold = true);
    void setCellFontSize(int row, int column, double size);
    void setRowBold(int row, bool bold = true);
    void setRowFontSize(int row, double size);

    // Inserts a blank row at `row`, moving the rows below it down. Only the row being written
    // and the rows below it can move; a finished row raises a Failure.
    void insertRow(int row);

    // ---- columns ----
    void setColumnWidth(int column, double width);
    // Fits the column's width to the widest value written into it (its width is fixed when the
    // workbook is saved, so values written later count too).
    void autofitColumn(int column);

    // ---- charts ----
    // A bar chart of a table on the current worksheet: one bar for each of rows firstRow to
    // lastRow, named by the text in column `categories` and as long as the number in column
    // `values`, the bar of firstRow at the top. Its height grows with the number of bars.
    struct BarChart
    {
        QString title;
        QString valueAxis; // the name of the axis of the values
        int firstRow = 1;
        int lastRow = 1;
        int categories = 1;
        int values = 2;
    };
    // Places the chart with its top left corner in cell (row, column) of the current worksheet.
    // The table may be written before or after, as rows are written from the top down. The
    // worksheet then prints landscape, one page wide.
    void insertBarChart(int row, int column, const BarChart& chart);

    // The lowest row written so far on the current sheet (0 when none).
    int lastRow() const;

    // Writes the file. A failure (a folder that cannot be written, a full disc) raises a Failure
    // that says what went wrong in words. The workbook cannot be changed afterwards.
    void save();
    bool isSaved() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace reporting
