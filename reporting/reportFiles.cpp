/*
 * Makes the reports folder under the user's documents, creates a new uniquely named spreadsheet
 * file there for each report, opens a finished report with the desktop and, through ReportFile,
 * removes a report file whose workbook was never saved.
 */
#include "reporting/reportFiles.h"

#include "errors/failure.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>

namespace reporting {

QString reportsFolder()
{
    const QString documents = platform::documentsFolder();
    const QString folder = QDir(documents).filePath(QStringLiteral("Tallyroll Reports"));
    // mkpath also succeeds when the folder already exists, so calling this for every report is
    // harmless.
    if (!QDir().mkpath(folder))
        throw Failure(Failure::InvalidLocation,
                      QStringLiteral("The folder %1 for reports could not be made.")
                          .arg(QDir::toNativeSeparators(folder)));
    return folder;
}

QString rangeDescription(const QString& report, const QDate& start, const QDate& end)
{
    return QStringLiteral("%1 %2 to %3")
        .arg(report, start.toString(Qt::ISODate), end.toString(Qt::ISODate));
}

QString newReportFile(const QString& description)
{
    QString words = description.trimmed();
    // Control characters and the characters file names forbid on Windows become '-': "A/B" gives
    // "A-B".
    for (QChar& c : words)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'-';
    if (words.isEmpty())
        words = QStringLiteral("Report");
    // The time uses dots because ':' cannot appear in a file name there.
    const QString made = platform::clock().now().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QDir folder(reportsFolder());
    const QString stem = QStringLiteral("%1 made %2").arg(words, made);
    QString lastError;
    for (int copy = 1; copy <= 10000; ++copy) {
        const QString name = copy == 1 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(copy);
        QFile file(folder.filePath(name + QStringLiteral(".xlsx")));
        // NewOnly fails when the file exists, so claiming a name and creating the file are one
        // step; "<stem> (2).xlsx" is tried next.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        // A failure with no file there is not a name clash, so trying more names would not help.
        if (!file.exists()) {
            lastError = file.errorString();
            break;
        }
    }
    throw Failure(Failure::InvalidLocation,
                  QStringLiteral("No file for the report could be made in %1: %2")
                      .arg(QDir::toNativeSeparators(folder.path()), lastError));
}

QString noSpreadsheetMessage()
{
    return QStringLiteral("You must have Microsoft Excel to generate reports from ") +
           platform::productName();
}

bool openReport(const QString& file)
{
    if (platform::openWithDesktop(file))
        return true;
    platform::messageBox(noSpreadsheetMessage(), platform::Buttons::Ok);
    return false;
}

ReportFile::~ReportFile()
{
    // An empty path means open was never called; otherwise the file goes unless its workbook
    // exists and was saved.
    if (!m_path.isEmpty() && (!m_book || !m_book->isSaved()))
        QFile::remove(m_path);
}

Workbook& ReportFile::open(const QString& path, int sheets)
{
    // Set before the workbook is made, so the file is removed even when the Workbook constructor
    // throws.
    m_path = path;
    m_book.emplace(path, sheets);
    return *m_book;
}

} // namespace reporting
