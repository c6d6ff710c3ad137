/*
 * Fills the timesheet's day list and its total label, and the project combo, from timesheetCode's
 * queries. Each function first refuses a null control with a Failure, before it touches anything.
 * fillTimeList resets the edit mode, records the shown day in the program state and builds one
 * TimeItem per entry. It ends with showTimeTotal, so the total always matches the list just
 * filled.
 */
#include "timesheet/gui/timeLists.h"

#include "errors/failure.h"
#include "records/gui/listFillers.h"
#include "records/listKeys.h"
#include "records/program_state.h"
#include "timesheet/timesheetCode.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

namespace timesheetCode {
namespace {

// An item of the time list. Once the list sorts (at the first header click), the Time column
// sorts by the hours shown, the others by their text.
class TimeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Only the Time column sorts by number. By text, "10.00" sorts before "9.00"; by hours, 9
    // comes before 10. Equal hours, text that reads as no number (counted as 0) and every other
    // column fall back to Qt's text comparison.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == HoursColumn) {
            const double mine = readNumber(text(column)).value_or(0);
            const double theirs = readNumber(other.text(column)).value_or(0);
            if (mine != theirs)
                return mine < theirs;
        }
        return QTreeWidgetItem::operator<(other);
    }
};

// Throws Failure::ObjectNotSet naming `what` when the control is null. The fillers call it before
// changing the program state or the control, so a missing control leaves both as they were.
void required(const void* control, const char* what)
{
    if (!control)
        throw Failure(Failure::ObjectNotSet,
                      QStringLiteral("Object variable not set: no %1.").arg(QLatin1String(what)));
}

} // namespace

void fillTimeList(QTreeWidget* list, const QDate& day, QLabel* total)
{
    required(list, "time list");
    ProgramState& s = state();
    s.intEditMode = 0;
    list->clear();
    s.datShownDate = day;
    const QList<DayEntry> entries = timesOfDay(s.usrCurrent.lngUserID, day);
    QList<QTreeWidgetItem*> items;
    items.reserve(entries.size());
    for (const DayEntry& entry : entries) {
        auto* item = new TimeItem(
            QStringList{entry.projectLabel, entry.description, formatHours(entry.hours)});
        item->setTextAlignment(HoursColumn, Qt::AlignRight | Qt::AlignVCenter);
        globalCode::setItemKey(item, globalCode::makeItemKey(entry.id));
        items.append(item);
    }
    list->addTopLevelItems(items);
    // The total is read back from the items' text, so each entry counts as the two decimals it
    // shows.
    showTimeTotal(list, total);
}

void showTimeTotal(const QTreeWidget* list, QLabel* total)
{
    required(list, "time list");
    required(total, "total label");
    double sum = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        sum += readNumber(list->topLevelItem(i)->text(HoursColumn)).value_or(0);
    total->setText(formatTotal(sum));
}

void fillProjectCombo(QComboBox* combo)
{
    required(combo, "project list");
    combo->clear();
    const QList<ProjectChoice> projects = allProjects();
    for (const ProjectChoice& project : projects)
        combo->addItem(project.label, project.id);
    // Index -1 leaves the combo with no project chosen until the caller selects one.
    combo->setCurrentIndex(-1);
}

void selectComboItem(qint32 projectID, QComboBox* combo)
{
    required(combo, "project list");
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toInt() == projectID) {
            combo->setCurrentIndex(i);
            return;
        }
}

} // namespace timesheetCode
