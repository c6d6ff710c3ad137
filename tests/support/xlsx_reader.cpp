#include "tests/support/xlsx_reader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

namespace testing {
namespace {

const char* const Reader = R"PY(
import datetime, json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    cells = []
    last = 0
    # The cells the file holds, without walking the empty rows between them.
    for (r, col), c in sorted(ws._cells.items()):
        v = c.value
        if v is None and not c.font.b:
            continue
        f = c.number_format
        if isinstance(v, bool):
            kind, shown = 'b', 'TRUE' if v else 'FALSE'
        elif isinstance(v, (int, float)):
            kind = 'n'
            shown = ('%.2f' % v) if f in ('#0.00', '0.00') else ('%.15g' % v)
        elif isinstance(v, (datetime.datetime, datetime.date)):
            kind = 'd'
            shown = v.strftime('%Y-%m-%d') if (not isinstance(v, datetime.datetime) or v.time() == datetime.time()) else v.isoformat(' ')
        elif v is None:
            kind, shown = 's', ''
        else:
            kind, shown = 's', str(v)
        if v is not None:
            last = max(last, c.row)
        cells.append({'r': c.row, 'c': c.column, 'k': kind, 'v': shown,
                      'n': float(v) if kind == 'n' else 0.0,
                      'b': bool(c.font.b), 's': float(c.font.sz or 11), 'f': f})
    widths = {}
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth and dim.width:
            for col in range(dim.min or openpyxl.utils.column_index_from_string(key),
                             (dim.max or openpyxl.utils.column_index_from_string(key)) + 1):
                # Stored widths carry the cell padding: the width as the spreadsheet shows it.
                widths[str(col)] = round((dim.width * 7 - 5) / 7, 1)
    rows = {}
    for key, dim in ws.row_dimensions.items():
        if dim.customFormat:
            rows[str(key)] = {'b': bool(dim.font.b), 's': float(dim.font.sz or 11)}
    charts = []
    for ch in getattr(ws, '_charts', []):
        def ref(source):
            if source is None:
                return ''
            for kind in ('numRef', 'strRef'):
                r = getattr(source, kind, None)
                if r is not None and r.f:
                    return r.f
            return ''
        title = ''
        try:
            title = ''.join(r.t for p in ch.title.tx.rich.p for r in (p.r or []))
        except AttributeError:
            pass
        charts.append({'kind': ch.tagname, 'dir': getattr(ch, 'barDir', '') or '',
                       'title': title,
                       'cat': [ref(s.cat) for s in ch.series],
                       'val': [ref(s.val) for s in ch.series]})
    fit = ws.sheet_properties.pageSetUpPr
    sheets.append({'name': ws.title, 'last': last, 'cells': cells, 'widths': widths,
                   'rows': rows, 'charts': charts,
                   'orientation': ws.page_setup.orientation or '',
                   'pagesWide': int(ws.page_setup.fitToWidth or 1)
                                if fit is not None and fit.fitToPage else 0})
print(json.dumps(sheets))
)PY";

quint64 key(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

} // namespace

const CellRead* SheetRead::cell(int row, int column) const
{
    const auto found = cells.constFind(key(row, column));
    return found == cells.cend() ? nullptr : &*found;
}

QString SheetRead::shown(int row, int column) const
{
    const CellRead* c = cell(row, column);
    return c ? c->shown : QString();
}

QString SheetRead::line(int row, int columns) const
{
    QStringList values;
    for (int column = 1; column <= columns; ++column)
        values << shown(row, column);
    return values.join(u'|');
}

QStringList WorkbookRead::sheetNames() const
{
    QStringList names;
    for (const SheetRead& sheet : sheets)
        names << sheet.name;
    return names;
}

QStringList WorkbookRead::range(const QString& reference) const
{
    static const QRegularExpression parts(
        QStringLiteral("^'?(.*?)'?!\\$([A-Z]+)\\$(\\d+)(?::\\$([A-Z]+)\\$(\\d+))?$"));
    const QRegularExpressionMatch m = parts.match(reference);
    if (!m.hasMatch())
        return {};
    const auto column = [](const QString& letters) {
        int n = 0;
        for (QChar c : letters)
            n = n * 26 + (c.unicode() - 'A' + 1);
        return n;
    };
    const QString name = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    for (const SheetRead& sheet : sheets) {
        if (sheet.name != name)
            continue;
        QStringList shown;
        // A range of one cell is named by that cell alone.
        const bool one = m.captured(4).isEmpty();
        const int lastRow = (one ? m.captured(3) : m.captured(5)).toInt();
        const int lastColumn = column(one ? m.captured(2) : m.captured(4));
        for (int row = m.captured(3).toInt(); row <= lastRow; ++row)
            for (int col = column(m.captured(2)); col <= lastColumn; ++col)
                shown << sheet.shown(row, col);
        return shown;
    }
    return {};
}

QStringList WorkbookRead::describe() const
{
    QStringList lines;
    for (const SheetRead& sheet : sheets) {
        lines << QStringLiteral("sheet %1, last row %2").arg(sheet.name).arg(sheet.lastRow);
        QList<quint64> keys = sheet.cells.keys();
        std::sort(keys.begin(), keys.end());
        for (quint64 key : keys) {
            const CellRead& c = sheet.cells[key];
            lines << QStringLiteral("  R%1C%2 %3 %4 bold=%5 size=%6 format=%7")
                         .arg(key >> 32)
                         .arg(key & 0xffffffffu)
                         .arg(c.kind)
                         .arg(c.shown)
                         .arg(c.bold)
                         .arg(c.size)
                         .arg(c.format);
        }
        for (auto it = sheet.widths.cbegin(); it != sheet.widths.cend(); ++it)
            lines << QStringLiteral("  width %1 = %2").arg(it.key()).arg(it.value());
        for (auto it = sheet.boldRows.cbegin(); it != sheet.boldRows.cend(); ++it)
            lines << QStringLiteral("  row %1 bold=%2 size=%3")
                         .arg(it.key())
                         .arg(it.value())
                         .arg(sheet.rowSizes.value(it.key()));
        for (const ChartRead& chart : sheet.charts)
            lines << QStringLiteral("  chart %1 %2 \"%3\" %4 %5")
                         .arg(chart.kind, chart.direction, chart.title, chart.categories.join(u','),
                              chart.values.join(u','));
    }
    return lines;
}

WorkbookRead readWorkbook(const QString& path)
{
    WorkbookRead read;
    QProcess python;
    // The system's own Python, where the distribution installs openpyxl (python3-openpyxl),
    // rather than another one found first on the PATH.
    const QString system = QStringLiteral("/usr/bin/python3");
    python.start(QFileInfo::exists(system) ? system : QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(Reader), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("python3 could not read %1: %2")
                                    .arg(path, QString::fromUtf8(python.readAllStandardError()))),
                     __FILE__, __LINE__);
        return read;
    }
    const QJsonArray sheets = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue& s : sheets) {
        const QJsonObject o = s.toObject();
        SheetRead sheet;
        sheet.name = o.value(QStringLiteral("name")).toString();
        sheet.lastRow = o.value(QStringLiteral("last")).toInt();
        for (const QJsonValue& c : o.value(QStringLiteral("cells")).toArray()) {
            const QJsonObject co = c.toObject();
            CellRead cell;
            cell.shown = co.value(QStringLiteral("v")).toString();
            cell.kind = co.value(QStringLiteral("k")).toString().at(0);
            cell.number = co.value(QStringLiteral("n")).toDouble();
            cell.bold = co.value(QStringLiteral("b")).toBool();
            cell.size = co.value(QStringLiteral("s")).toDouble();
            cell.format = co.value(QStringLiteral("f")).toString();
            sheet.cells.insert(
                key(co.value(QStringLiteral("r")).toInt(), co.value(QStringLiteral("c")).toInt()),
                cell);
        }
        const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.widths.insert(it.key().toInt(), it.value().toDouble());
        const QJsonObject rows = o.value(QStringLiteral("rows")).toObject();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            const QJsonObject r = it.value().toObject();
            sheet.boldRows.insert(it.key().toInt(), r.value(QStringLiteral("b")).toBool());
            sheet.rowSizes.insert(it.key().toInt(), r.value(QStringLiteral("s")).toDouble());
        }
        sheet.orientation = o.value(QStringLiteral("orientation")).toString();
        sheet.pagesWide = o.value(QStringLiteral("pagesWide")).toInt();
        for (const QJsonValue& c : o.value(QStringLiteral("charts")).toArray()) {
            const QJsonObject co = c.toObject();
            ChartRead chart;
            chart.kind = co.value(QStringLiteral("kind")).toString();
            chart.direction = co.value(QStringLiteral("dir")).toString();
            chart.title = co.value(QStringLiteral("title")).toString();
            for (const QJsonValue& ref : co.value(QStringLiteral("cat")).toArray())
                chart.categories << ref.toString();
            for (const QJsonValue& ref : co.value(QStringLiteral("val")).toArray())
                chart.values << ref.toString();
            sheet.charts << chart;
        }
        read.sheets << sheet;
    }
    return read;
}

} // namespace testing
