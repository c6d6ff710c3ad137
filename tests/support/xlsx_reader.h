#pragma once
// Reads a written .xlsx back with a real reader (python3 with openpyxl), so that tests see a
// workbook as a spreadsheet program sees it: values and their kinds, what each cell shows, fonts,
// number formats, column widths, charts.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace testing {

struct CellRead
{
    QString shown; // as the cell shows it: "#0.00" numbers with two decimals, dates yyyy-mm-dd
    QChar kind;    // 's' text, 'n' number, 'd' date, 'b' truth value
    double number = 0;
    bool bold = false;
    double size = 11;
    QString format; // the number format
};

// A chart on a worksheet: its kind and the ranges of its series as the file names them.
struct ChartRead
{
    QString kind;      // "barChart", "lineChart" ...
    QString direction; // of a bar chart: "bar" (across) or "col" (upright)
    QString title;
    QStringList categories; // per series: "Chart!$A$2:$A$7"
    QStringList values;
};

struct SheetRead
{
    QString name;
    int lastRow = 0; // the lowest row holding a value (0: none)
    QHash<quint64, CellRead> cells;
    QMap<int, double> widths;   // columns given a width, from 1
    QMap<int, bool> boldRows;   // rows given a format of their own: bold or not
    QMap<int, double> rowSizes; // their font size
    QList<ChartRead> charts;
    QString orientation; // of the printed page: "portrait", "landscape" or "" (not set)
    int pagesWide = 0;   // printed fitted to this many pages across (0: not fitted)

    const CellRead* cell(int row, int column) const;
    QString shown(int row, int column) const; // "" when empty
    // The shown values of row in columns 1 to `columns`, joined by "|".
    QString line(int row, int columns) const;
};

struct WorkbookRead
{
    QList<SheetRead> sheets;

    QStringList sheetNames() const;
    // The shown values of a range such as "Chart!$A$2:$A$7" or "'My sheet'!$B$2:$B$3", row by
    // row; an empty list when it names no sheet of the workbook.
    QStringList range(const QString& reference) const;
    // Everything read, one line per sheet, cell, width, row format and chart: two workbooks
    // that look the same give the same lines.
    QStringList describe() const;
};

// Reads the workbook at path; fails the running test when it cannot be read.
WorkbookRead readWorkbook(const QString& path);

} // namespace testing
