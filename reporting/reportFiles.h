#pragma once
// Where reports and exports go: a folder "Tallyroll Reports" in the user's documents folder,
// each workbook under a name of its own that says what it holds and when it was made; and the
// opening of a saved workbook with the desktop's application for spreadsheets.

#include "reporting/workbook.h"

#include <QDate>
#include <QString>
#include <optional>

namespace reporting {

// The folder reports are saved in: "Tallyroll Reports" in the user's documents folder
// (platform::documentsFolder). Made when it is missing; raises a Failure when it cannot be.
QString reportsFolder();

// The words of a report's file name for a range of days: "<report> <first day> to <last day>",
// days written year first, in the order given.
QString rangeDescription(const QString& report, const QDate& start, const QDate& end);

// A new file in the reports folder for a workbook: "<description> made <date and time>.xlsx",
// with " (2)", " (3)" ... when that name is taken, so two reports never share a file. The file
// is made (empty) at once, so that no other report takes the name meanwhile. Characters a file
// name cannot hold become "-". Raises a Failure when no file can be made there.
QString newReportFile(const QString& description);

// The message shown when no application opens a saved workbook.
QString noSpreadsheetMessage(); // "You must have Microsoft Excel to generate reports from ..."

// Opens a saved workbook with the desktop's application for it (platform::openWithDesktop).
// When nothing opens it, shows noSpreadsheetMessage() and answers false; the file stays.
bool openReport(const QString& file);

// A workbook being written into a file: the file is removed again unless the workbook was saved,
// so that no unfinished report or export is taken for a whole one.
class ReportFile
{
public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Starts the workbook, with `sheets` worksheets, in path (made by newReportFile or not).
    Workbook& open(const QString& path, int sheets = 1);
    QString path() const { return m_path; }

private:
    QString m_path;
    std::optional<Workbook> m_book;
};

} // namespace reporting
