#pragma once
// Help topics: compiled into the program and shown in the help window.

#include <QString>
#include <QUrl>

class QWidget;

namespace globalCode {

// The program's help file, as its callers name it: "help.chm".
// Makes the help topics compiled into the program available (":/help/..."). Safe to call more
// than once.
void initHelpTopics();

QString helpFile();

// Opens the help window over owner on the topic of contextId (1000 contents, 1300 options,
// 1400 reporting, 2000 project maintenance, 4000 user maintenance, 6000 timesheet; 0 the
// contents). Returns true when a help window was opened. An empty help file name opens nothing
// and returns false; so does a help file the program does not know, after the help window says
// so. A failure is shown in the error window and returns false.
bool LaunchHTMLHelp(const QString& helpFile, QWidget* owner, int contextId);

// The topic of a context identifier ("qrc:/help/timesheet.html"); an empty address for an
// identifier without a topic.
QUrl helpTopic(int contextId);

} // namespace globalCode
