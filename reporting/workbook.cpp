/*
 * Writes .xlsx workbooks through libxlsxwriter, one row at a time. For each sheet, the cells of
 * its current row wait in Sheet (openRow and cells). They go to the library only when a lower row
 * is touched or the book is saved, so rows must come from the top down, and styles can still be
 * added to the waiting row. Library worksheets are made lazily and in index order by materialise,
 * which is why a sheet can be renamed only until it is written. One lxw_format is made per
 * distinct Style and reused. Column widths, set directly or fitted to the widest content, are
 * applied at save, after which every change is refused.
 */
#include "reporting/workbook.h"

#include "errors/failure.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <variant>
#include <vector>
#include <xlsxwriter.h>

namespace reporting {
namespace {

// The width the spreadsheet shows a column in: characters of its standard font.
constexpr double StandardFontSize = 11.0;
// Caps the width shownWidth estimates for a column.
constexpr double MaxColumnWidth = 255.0;
// The built-in number formats of a short date and of a date with its time.
constexpr int ShortDateFormat = 14;
constexpr int DateTimeFormat = 22;

// Turns 1-based row and column into the library's 0-based ones and gives the A1-style name: (2, 3)
// gives "C2".
QString cellName(int row, int column)
{
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, lxw_row_t(row - 1), lxw_col_t(column - 1));
    return QString::fromLatin1(name);
}

// The error raised for every misuse of the workbook, with "Workbook" as its source.
Failure workbookFailure(const QString& description)
{
    return Failure(Failure::InvalidProcedureCall, description, QStringLiteral("Workbook"));
}

// A cell's or a row's formatting. A Style with every field at its default needs no format at all.
struct Style
{
    bool bold = false;
    double size = 0; // 0: the standard size
    QString numberFormat;
    int numberFormatIndex = 0;

    // Orders by all four fields, so Style can key the map of formats: two styles share a format
    // only when every field matches.
    auto key() const { return std::tie(bold, size, numberFormat, numberFormatIndex); }
    bool operator<(const Style& other) const { return key() < other.key(); }
};

using Value = std::variant<std::monostate, QString, double, QDate, QDateTime, bool>;

// A cell waiting in the open row. A monostate value with a style becomes a formatted blank cell.
struct Cell
{
    Value value;
    Style style;
};

// One worksheet. `worksheet` stays null until materialise makes it in the library.
struct Sheet
{
    QString name;
    lxw_worksheet* worksheet = nullptr;
    // The row being written (0: none yet) and its cells, by column; rows above it are finished.
    int openRow = 0;
    std::map<int, Cell> cells;
    // Applies to the whole open row, and is merged into each of its cells when the row is
    // finished.
    Style rowStyle;
    bool rowStyled = false;
    // The highest row given a value, as lastRow() reports it.
    int lastRow = 0;
    std::map<int, double> widths;   // set by setColumnWidth
    std::map<int, double> contents; // the widest value written, by column
    std::vector<int> fitted;        // columns to fit when saved
};

} // namespace

// The workbook's state behind the public class. `saved` and a null `book` both mean no more
// changes are taken.
struct Workbook::Private
{
    QString path;
    // The path in the platform's file name encoding (QFile::encodeName), as the library is given
    // it.
    QByteArray pathBytes;
    lxw_workbook* book = nullptr;
    std::vector<Sheet> sheets;
    // 0-based, while the public methods number sheets from 1.
    int current = 0; // index into sheets
    bool saved = false;
    // One library format per distinct Style, shared by every cell and row of the book.
    std::map<Style, lxw_format*> formats;

    Sheet& sheet() { return sheets[size_t(current)]; }

    void checkOpen() const
    {
        if (saved || !book)
            throw workbookFailure(
                QStringLiteral("The workbook %1 has already been saved.").arg(path));
    }

    // Row and column are 1-based and must lie within the worksheet limits, or an Overflow failure
    // is raised.
    void checkCell(int row, int column) const
    {
        if (row < 1 || row > MaxRows)
            throw Failure(Failure::Overflow,
                          QStringLiteral("Row %1 is beyond the %2 rows a worksheet holds.")
                              .arg(row)
                              .arg(MaxRows),
                          QStringLiteral("Workbook"));
        if (column < 1 || column > MaxColumns)
            throw Failure(Failure::Overflow,
                          QStringLiteral("Column %1 is beyond the %2 columns a worksheet holds.")
                              .arg(column)
                              .arg(MaxColumns),
                          QStringLiteral("Workbook"));
    }

    lxw_format* format(const Style& style)
    {
        // The default style maps to null, the library's default format.
        if (!style.bold && style.size == 0 && style.numberFormat.isEmpty() &&
            style.numberFormatIndex == 0)
            return nullptr;
        auto found = formats.find(style);
        if (found != formats.end())
            return found->second;
        lxw_format* made = workbook_add_format(book);
        if (!made)
            throw Failure(Failure::OutOfMemory, QStringLiteral("Out of memory"),
                          QStringLiteral("Workbook"));
        if (style.bold)
            format_set_bold(made);
        if (style.size > 0)
            format_set_font_size(made, style.size);
        // A format string wins over a built-in index when a style has both.
        if (!style.numberFormat.isEmpty())
            format_set_num_format(made, style.numberFormat.toUtf8().constData());
        else if (style.numberFormatIndex != 0)
            format_set_num_format_index(made, uint8_t(style.numberFormatIndex));
        formats.emplace(style, made);
        return made;
    }

    // Creates the worksheets up to `index` in the spreadsheet, in order, with their names.
    lxw_worksheet* materialise(size_t index)
    {
        // Starts from the first sheet, so sheets before `index` are made even if never written.
        // The library's sheet order then always matches the index order.
        for (size_t i = 0; i <= index; ++i) {
            Sheet& s = sheets[i];
            if (s.worksheet)
                continue;
            QByteArray name = s.name.toUtf8();
            if (!s.name.isEmpty()) {
                // The name is checked first so that a refusal can be reported with the library's
                // reason.
                const lxw_error refused = workbook_validate_sheet_name(book, name.constData());
                if (refused != LXW_NO_ERROR)
                    throw workbookFailure(
                        QStringLiteral("The worksheet name \"%1\" cannot be used: %2")
                            .arg(s.name, QString::fromUtf8(lxw_strerror(refused))));
            }
            s.worksheet =
                workbook_add_worksheet(book, s.name.isEmpty() ? nullptr : name.constData());
            if (!s.worksheet)
                throw workbookFailure(
                    QStringLiteral("The worksheet \"%1\" could not be added.").arg(s.name));
            // An unnamed sheet takes the name the library chose for it, so later lookups, such as
            // chart ranges, use the real name.
            if (s.name.isEmpty())
                s.name = QString::fromUtf8(s.worksheet->name);
        }
        return sheets[index].worksheet;
    }

    // Opens `row` for writing: the row being written so far is finished first.
    Sheet& rowForChange(int row, int column)
    {
        checkOpen();
        checkCell(row, column);
        Sheet& s = sheet();
        // The open row takes any number of changes. A lower row is refused. A higher one first
        // sends the open row to the library: with row 5 open, touching row 7 writes row 5 and
        // leaves row 6 empty.
        if (row == s.openRow)
            return s;
        if (row < s.openRow)
            throw workbookFailure(
                QStringLiteral("Row %1 of worksheet \"%2\" is finished: rows are written from the "
                               "top down (the row being written is %3).")
                    .arg(row)
                    .arg(s.name)
                    .arg(s.openRow));
        finishRow(size_t(current));
        s.openRow = row;
        return s;
    }

    // An estimate, in characters, of a value's length. Text counts its widest line, and a number
    // its length with 15 significant digits: 1234.5 counts 6. Dates, date-times and booleans count
    // fixed lengths.
    static double textWidth(const Value& value)
    {
        if (const auto* text = std::get_if<QString>(&value)) {
            // The widest line of the text.
            qsizetype widest = 0;
            for (const auto& line : QStringView(*text).split(u'\n'))
                widest = std::max(widest, line.size());
            return double(widest);
        }
        if (const auto* number = std::get_if<double>(&value))
            return double(QString::number(*number, 'g', 15).size());
        if (std::holds_alternative<QDate>(value))
            return 10;
        if (std::holds_alternative<QDateTime>(value))
            return 16;
        if (std::holds_alternative<bool>(value))
            return 5;
        return 0;
    }

    static double shownWidth(const Cell& cell, const Style& style)
    {
        double width = textWidth(cell.value);
        if (const auto* number = std::get_if<double>(&cell.value)) {
            // A format with decimals shows that many of them.
            const QString& f = style.numberFormat;
            const qsizetype point = f.indexOf(u'.');
            if (point >= 0) {
                const qsizetype decimals = f.size() - point - 1;
                width = double(QString::number(*number, 'f', int(decimals)).size());
            }
        }
        if (width == 0)
            return 0;
        const double size = style.size > 0 ? style.size : StandardFontSize;
        // Scaled by font size and boldness, plus 1.3 of padding, and capped at 255. For example, 4
        // characters, bold, in 12 points: 4 × 12/11 × 1.1 + 1.3 ≈ 6.1.
        return std::min(MaxColumnWidth,
                        width * (size / StandardFontSize) * (style.bold ? 1.1 : 1.0) + 1.3);
    }

    // Writes the open row of sheet `index` to the spreadsheet.
    void finishRow(size_t index)
    {
        Sheet& s = sheets[index];
        if (s.openRow == 0)
            return;
        lxw_worksheet* ws = materialise(index);
        const lxw_row_t row = lxw_row_t(s.openRow - 1);
        // The row's format goes to the row itself. Column 0 makes check() name the row rather than
        // a cell.
        if (s.rowStyled)
            check(worksheet_set_row(ws, row, LXW_DEF_ROW_HEIGHT, format(s.rowStyle)), s.openRow, 0);
        for (const auto& [column, cell] : s.cells) {
            Style style = cell.style;
            // Boldness from the row or the cell is kept. A row size set with setRowFontSize
            // replaces the cell's size.
            if (s.rowStyled) {
                style.bold = style.bold || s.rowStyle.bold;
                if (s.rowStyle.size > 0)
                    style.size = s.rowStyle.size;
            }
            lxw_format* f = format(style);
            const lxw_col_t col = lxw_col_t(column - 1);
            lxw_error result = LXW_NO_ERROR;
            if (const auto* text = std::get_if<QString>(&cell.value)) {
                result = worksheet_write_string(ws, row, col, text->toUtf8().constData(), f);
            } else if (const auto* number = std::get_if<double>(&cell.value)) {
                result = worksheet_write_number(ws, row, col, *number, f);
            } else if (const auto* day = std::get_if<QDate>(&cell.value)) {
                lxw_datetime when = {day->year(), day->month(), day->day(), 0, 0, 0.0};
                result = worksheet_write_datetime(ws, row, col, &when, f);
            } else if (const auto* moment = std::get_if<QDateTime>(&cell.value)) {
                const QDate d = moment->date();
                const QTime t = moment->time();
                lxw_datetime when = {d.year(), d.month(),  d.day(),
                                     t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                result = worksheet_write_datetime(ws, row, col, &when, f);
            } else if (const auto* truth = std::get_if<bool>(&cell.value)) {
                result = worksheet_write_boolean(ws, row, col, *truth ? 1 : 0, f);
            } else if (f) {
                result = worksheet_write_blank(ws, row, col, f);
            }
            check(result, s.openRow, column);
            // Kept for every column, so autofitColumn can be asked for at any point before save.
            double& widest = s.contents[column];
            widest = std::max(widest, shownWidth(cell, style));
        }
        // Resets the sheet so that no row is open and nothing waits.
        s.cells.clear();
        s.rowStyle = Style();
        s.rowStyled = false;
        s.openRow = 0;
    }

    void check(lxw_error result, int row, int column) const
    {
        if (result == LXW_NO_ERROR)
            return;
        // A column of 0 means a whole row, so the message names "row N" rather than a cell.
        const QString where = column > 0 ? QStringLiteral("cell %1").arg(cellName(row, column))
                                         : QStringLiteral("row %1").arg(row);
        throw workbookFailure(QStringLiteral("The workbook %1 could not take %2: %3")
                                  .arg(path, where, QString::fromUtf8(lxw_strerror(result))));
    }

    void put(int row, int column, Value value)
    {
        // Opening the row may first write the row before it. lastRow grows only.
        Sheet& s = rowForChange(row, column);
        s.cells[column].value = std::move(value);
        s.lastRow = std::max(s.lastRow, row);
    }
};

Workbook::Workbook(const QString& path, int sheets, bool constantMemory)
    : d(std::make_unique<Private>())
{
    d->path = path;
    d->pathBytes = QFile::encodeName(path);
    lxw_workbook_options options = {};
    // The library's constant-memory mode is asked for by the caller. Zip64 is always on.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    d->book = workbook_new_opt(d->pathBytes.constData(), &options);
    if (!d->book)
        throw Failure(Failure::OutOfMemory, QStringLiteral("Out of memory"),
                      QStringLiteral("Workbook"));
    // A count below 1 still gives one sheet.
    d->sheets.resize(size_t(std::max(1, sheets)));
}

Workbook::~Workbook()
{
    // After save the library has already freed the workbook, so it is freed here only when
    // unsaved.
    if (d->book && !d->saved)
        lxw_workbook_free(d->book);
}

QString Workbook::path() const
{
    return d->path;
}

int Workbook::sheetCount() const
{
    return int(d->sheets.size());
}

void Workbook::addSheet()
{
    d->checkOpen();
    // The new sheet becomes current. The previous sheet keeps its open row until it is written at
    // save.
    d->sheets.emplace_back();
    d->current = int(d->sheets.size()) - 1;
}

void Workbook::selectSheet(int index)
{
    // Takes 1-based indexes, as currentSheet() returns them.
    if (index < 1 || index > sheetCount())
        throw Failure(Failure::ItemNotFound,
                      QStringLiteral("The workbook has no worksheet %1.").arg(index),
                      QStringLiteral("Workbook"));
    d->current = index - 1;
}

int Workbook::currentSheet() const
{
    return d->current + 1;
}

void Workbook::setSheetName(const QString& name)
{
    d->checkOpen();
    Sheet& s = d->sheet();
    // Refused once the sheet has a waiting row or a library worksheet. Writing a later sheet, or
    // inserting a chart, makes this one's worksheet too, which then fixes its name.
    if (s.worksheet || s.openRow != 0)
        throw workbookFailure(
            QStringLiteral("The worksheet \"%1\" cannot be renamed once written.").arg(s.name));
    s.name = name;
}

QString Workbook::sheetName() const
{
    const Sheet& s = d->sheets[size_t(d->current)];
    if (!s.name.isEmpty())
        return s.name;
    // An unnamed sheet not yet made reports the name the library chooses for unnamed sheets in
    // index order.
    return QStringLiteral("Sheet%1").arg(d->current + 1);
}

void Workbook::writeText(int row, int column, const QString& text)
{
    // Checked before the row is opened, so text that is too long leaves the open row as it was.
    if (text.size() > MaxTextLength)
        throw Failure(Failure::Overflow,
                      QStringLiteral("Cell %1 would hold %2 characters; a cell holds at most %3.")
                          .arg(cellName(row, column))
                          .arg(text.size())
                          .arg(MaxTextLength),
                      QStringLiteral("Workbook"));
    d->put(row, column, text);
}

void Workbook::writeNumber(int row, int column, double value, const QString& numberFormat)
{
    d->put(row, column, value);
    // Set after put, because put may first finish the row before this one. The cell's number
    // format is replaced on every write.
    d->sheet().cells[column].style.numberFormat = numberFormat;
}

void Workbook::writeDate(int row, int column, const QDate& day)
{
    d->put(row, column, day);
    d->sheet().cells[column].style.numberFormatIndex = ShortDateFormat;
}

void Workbook::writeBool(int row, int column, bool value)
{
    d->put(row, column, value);
}

void Workbook::writeValue(int row, int column, const QVariant& value)
{
    // A null value leaves an empty cell, written only if it is styled.
    if (value.isNull()) {
        d->put(row, column, Value());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        writeBool(row, column, value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Float:
    case QMetaType::Double:
        writeNumber(row, column, value.toDouble());
        return;
    case QMetaType::QDate:
        writeDate(row, column, value.toDate());
        return;
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A date-time at exactly midnight is written as a short date only.
        if (moment.time() == QTime(0, 0)) {
            writeDate(row, column, moment.date());
        } else {
            d->put(row, column, moment);
            d->sheet().cells[column].style.numberFormatIndex = DateTimeFormat;
        }
        return;
    }
    // Any other type goes in as its text, with the text length check.
    default:
        writeText(row, column, value.toString());
    }
}

void Workbook::setCellBold(int row, int column, bool bold)
{
    // Opens the row just as a write does. A cell styled but never given a value is written as a
    // formatted blank.
    d->rowForChange(row, column).cells[column].style.bold = bold;
}

void Workbook::setCellFontSize(int row, int column, double size)
{
    d->rowForChange(row, column).cells[column].style.size = size;
}

void Workbook::setRowBold(int row, bool bold)
{
    // Column 1 only serves the bounds check: the style applies to the whole row.
    Sheet& s = d->rowForChange(row, 1);
    s.rowStyle.bold = bold;
    s.rowStyled = true;
}

void Workbook::setRowFontSize(int row, double size)
{
    Sheet& s = d->rowForChange(row, 1);
    s.rowStyle.size = size;
    s.rowStyled = true;
}

void Workbook::insertRow(int row)
{
    d->checkOpen();
    d->checkCell(row, 1);
    Sheet& s = d->sheet();
    if (row < s.openRow)
        throw workbookFailure(
            QStringLiteral("A row cannot be inserted at row %1 of worksheet \"%2\": rows are "
                           "written from the top down (the row being written is %3).")
                .arg(row)
                .arg(s.name)
                .arg(s.openRow));
    // Below the row being written nothing is written yet: there is nothing to move.
    if (row == s.openRow) {
        d->checkCell(row + 1, 1);
        s.openRow = row + 1;
        if (!s.cells.empty())
            s.lastRow = std::max(s.lastRow, s.openRow);
    }
}

void Workbook::setColumnWidth(int column, double width)
{
    d->checkOpen();
    d->checkCell(1, column);
    // Applies to the current sheet at save, unless autofitColumn for the same column finds
    // content.
    d->sheet().widths[column] = width;
}

void Workbook::autofitColumn(int column)
{
    d->checkOpen();
    d->checkCell(1, column);
    // Only recorded here. The width is taken at save from every row written, because save finishes
    // the open rows first.
    d->sheet().fitted.push_back(column);
}

void Workbook::insertBarChart(int row, int column, const BarChart& chart)
{
    d->checkOpen();
    d->checkCell(row, column);
    // Both corners of the data range are checked, with the category column at the first row and
    // the value column at the last.
    d->checkCell(chart.firstRow, chart.categories);
    d->checkCell(chart.lastRow, chart.values);
    if (chart.lastRow < chart.firstRow)
        throw workbookFailure(QStringLiteral("A chart needs at least one row (rows %1 to %2).")
                                  .arg(chart.firstRow)
                                  .arg(chart.lastRow));
    // The chart refers to its data by the current sheet's name, so the worksheet is made first,
    // and its name is fixed here.
    lxw_worksheet* ws = d->materialise(size_t(d->current));
    lxw_chart* made = workbook_add_chart(d->book, LXW_CHART_BAR);
    if (!made)
        throw Failure(Failure::OutOfMemory, QStringLiteral("Out of memory"),
                      QStringLiteral("Workbook"));
    lxw_chart_series* series = chart_add_series(made, nullptr, nullptr);
    if (!series)
        throw Failure(Failure::OutOfMemory, QStringLiteral("Out of memory"),
                      QStringLiteral("Workbook"));
    const QByteArray sheet = d->sheet().name.toUtf8();
    const auto first = lxw_row_t(chart.firstRow - 1);
    const auto last = lxw_row_t(chart.lastRow - 1);
    chart_series_set_categories(series, sheet.constData(), first, lxw_col_t(chart.categories - 1),
                                last, lxw_col_t(chart.categories - 1));
    chart_series_set_values(series, sheet.constData(), first, lxw_col_t(chart.values - 1), last,
                            lxw_col_t(chart.values - 1));
    if (!chart.title.isEmpty())
        chart_title_set_name(made, chart.title.toUtf8().constData());
    chart_legend_set_position(made, LXW_CHART_LEGEND_NONE);
    // In a bar chart the values run along the horizontal axis (the library's x axis) and the
    // categories up the vertical one from the bottom: turned round, they read from the top down in
    // the order of the table, with the values along the bottom.
    chart_axis_set_reverse(made->y_axis);
    chart_axis_set_crossing_max(made->y_axis);
    if (!chart.valueAxis.isEmpty())
        chart_axis_set_name(made->x_axis, chart.valueAxis.toUtf8().constData());
    // About a row's height per bar, beside the room for the title and the axis.
    constexpr double StandardHeight = 288;
    const int bars = chart.lastRow - chart.firstRow + 1;
    lxw_chart_options options = {};
    options.x_scale = 1.5;
    // Up to 8 bars keep the standard height. 10 bars give (220 + 110) / 288 ≈ 1.15.
    options.y_scale = std::max(1.0, (bars * 22.0 + 110.0) / StandardHeight);
    d->check(
        worksheet_insert_chart_opt(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), made, &options),
        row, column);
    // Printed, the sheet goes across one landscape page, so the chart is never cut in two.
    worksheet_set_landscape(ws);
    worksheet_fit_to_pages(ws, 1, 0);
}

int Workbook::lastRow() const
{
    // For the current sheet.
    return d->sheets[size_t(d->current)].lastRow;
}

void Workbook::save()
{
    d->checkOpen();
    for (size_t i = 0; i < d->sheets.size(); ++i) {
        // Every sheet's waiting row is written and every worksheet is made, so even sheets never
        // written are saved.
        d->finishRow(i);
        lxw_worksheet* ws = d->materialise(i);
        Sheet& s = d->sheets[i];
        // Explicit widths first, then fitted widths over them, where a fitted column has content
        // wider than 0.
        std::map<int, double> widths = s.widths;
        for (int column : s.fitted) {
            const auto widest = s.contents.find(column);
            if (widest != s.contents.end() && widest->second > 0)
                widths[column] = widest->second;
        }
        for (const auto& [column, width] : widths)
            d->check(worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), width,
                                          nullptr),
                     1, column);
    }
    // The library frees the workbook whether or not the file could be written.
    d->saved = true;
    // `saved` is already set, so even a failed close leaves the workbook refusing changes, and the
    // destructor does not free it again.
    const lxw_error result = workbook_close(d->book);
    d->book = nullptr;
    if (result != LXW_NO_ERROR)
        throw Failure(Failure::InvalidLocation,
                      QStringLiteral("The workbook could not be saved as %1: %2")
                          .arg(d->path, QString::fromUtf8(lxw_strerror(result))),
                      QStringLiteral("Workbook"));
}

bool Workbook::isSaved() const
{
    // True after a save was attempted, even when the close failed.
    return d->saved;
}

} // namespace reporting
