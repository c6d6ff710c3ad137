#pragma once
// The timesheet's lists: the day's time list with its total, and the project combo of the time
// entry dialog.

#include <QDate>
#include <QtGlobal>

class QComboBox;
class QLabel;
class QTreeWidget;

namespace timesheetCode {

// The columns of the time list.
enum TimeColumn { ProjectColumn = 0, DescriptionColumn = 1, HoursColumn = 2 };

// Empties the list and fills it with the logged-in user's entries of the day (one item per
// entry, key "Item_<id>": the project's label, the description and the hours as "#0.00"), makes
// the day the one the timesheet shows (datShownDate), sets the edit mode to idle and shows the
// total in `total`.
void fillTimeList(QTreeWidget* list, const QDate& day, QLabel* total);

// Sets `total` to the sum of the hours as the Time column shows them (not as stored), followed
// by " hrs".
void showTimeTotal(const QTreeWidget* list, QLabel* total);

// Empties the combo and lists every project as its number, a space and its name, with the
// project's identifier as item data; nothing is selected.
void fillProjectCombo(QComboBox* combo);

// Selects the first entry whose item data is the project's identifier; when none is, the
// selection stays as it was.
void selectComboItem(qint32 projectID, QComboBox* combo);

} // namespace timesheetCode
