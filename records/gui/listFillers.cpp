/*
 * Fills Qt list widgets from the users and projects tables and reads selections back. Each filler
 * runs through fillList: it opens the query, adds one item per row, then runs an optional
 * finishing step, and on every path it closes the record set. Any failure is reported through
 * errorForm rather than thrown. Tree items keep their key as column-0 UserRole data, while
 * list-box and combo items keep the user identifier as item data. required guards each widget
 * pointer, throwing ObjectNotSet for null.
 */
#include "records/gui/listFillers.h"

#include "errors/failure.h"
#include "records/fields.h"
#include "records/program_state.h"
#include "store/commands.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <functional>

namespace {

const QString Module = QStringLiteral("globalCode");
const QString UserID = QStringLiteral("lngUserID");
const QString FirstName = QStringLiteral("strFirstName");
const QString LastName = QStringLiteral("strLastName");

template <typename Widget> Widget* required(Widget* widget)
{
    if (!widget)
        throw Failure(Failure::ObjectNotSet,
                      QStringLiteral("Object variable or With block variable not set"));
    return widget;
}

// A text column as a list shows it: a Null shows as nothing.
QString shown(const Recordset& rs, const QString& name)
{
    // A Null value converts to an empty text, so nothing is shown and nothing is thrown.
    return rs.value(name).toString();
}

// Projects in project-number order, the same on both engines.
QString projectListStatement()
{
    const QString number = QStringLiteral("\"strProjectNumber\"");
    // SQLite orders case-insensitively with COLLATE NOCASE, and other engines compare lower()
    // values. lngProjectID then orders rows whose numbers compare equal, such as "a1" and "A1".
    const QString byNumber = state().cnnMain.engine() == Engine::SQLite
                                 ? number + QStringLiteral(" COLLATE NOCASE")
                                 : QStringLiteral("lower(%1)").arg(number);
    return QStringLiteral("SELECT * FROM \"Project Details\" ORDER BY %1, \"lngProjectID\"")
        .arg(byNumber);
}

// The skeleton every list fill shares: open runs the query (after any clearing the list needs),
// addRow adds the current row, done finishes the list. The rows are closed whatever happens; a
// failure is reported under (module, procedure) and the list stays as far as it got.
void fillList(const QString& module, const QString& procedure,
              const std::function<Recordset()>& open,
              const std::function<void(const Recordset&)>& addRow,
              const std::function<void()>& done = {})
{
    // The set is declared outside the try so that the catch can close one that was only partly
    // read.
    Recordset rs;
    try {
        rs = open();
        while (!rs.eof()) {
            addRow(rs);
            rs.moveNext();
        }
        rs.close();
        if (done)
            done();
    } catch (...) {
        // Items added before the failure stay in the list.
        rs.close();
        errorForm(module, procedure);
    }
}

// The users by name for a list, which is emptied once they are read.
template <typename List> Recordset usersFor(List* list)
{
    required(list);
    Recordset rs = globalCode::getRecordset(state().commands.cmdUsersByName);
    // Clearing comes after the query has opened, so a query that fails leaves the old entries in
    // place.
    list->clear();
    return rs;
}

} // namespace

namespace globalCode {

void setItemKey(QTreeWidgetItem* item, const QString& key)
{
    item->setData(0, Qt::UserRole, key);
}

QString itemKey(const QTreeWidgetItem* item)
{
    // A null item yields a null QString, which matches no stored key.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* findItemByKey(const QTreeWidget* list, const QString& key)
{
    if (!list)
        return nullptr;
    // Only top-level items are searched.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (itemKey(item) == key)
            return item;
    }
    return nullptr;
}

void fillProjectListView(QTreeWidget* list, qint32 selectId)
{
    QTreeWidgetItem* toSelect = nullptr;
    fillList(
        Module, QStringLiteral("fillProjectListView"),
        [&] {
            required(list);
            Command command = oneOffCommand(projectListStatement());
            Recordset rs = getRecordset(command);
            // As with usersFor, a query that fails leaves the old rows in place.
            list->clear();
            return rs;
        },
        [&](const Recordset& rs) {
            const qint32 id = records::longField(rs, QStringLiteral("lngProjectID"));
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, shown(rs, QStringLiteral("strProjectNumber")));
            item->setText(1, shown(rs, QStringLiteral("strProjectName")));
            setItemKey(item, makeItemKey(id));
            if (id == selectId)
                toSelect = item;
        },
        [&] {
            // A selectId of zero or less means select nothing. A positive identifier that is no
            // longer listed throws ElementNotFound, which fillList reports, and the list stays
            // filled.
            if (selectId <= 0)
                return;
            if (!toSelect)
                throw Failure(Failure::ElementNotFound,
                              QStringLiteral("Element not found: there is no project with "
                                             "the identifier %1 any more.")
                                  .arg(selectId));
            list->setCurrentItem(toSelect);
            toSelect->setSelected(true);
            list->scrollToItem(toSelect);
        });
}

void fillUserListView(QTreeWidget* list)
{
    fillList(
        Module, QStringLiteral("fillUserListView"), [&] { return usersFor(list); },
        [&](const Recordset& rs) {
            auto* item = new QTreeWidgetItem(list);
            // Column 0 shows "last, first"; a Null part shows as empty.
            item->setText(0, shown(rs, LastName) + QStringLiteral(", ") + shown(rs, FirstName));
            item->setText(1, shown(rs, QStringLiteral("strAbbreviation")));
            setItemKey(item, makeItemKey(records::longField(rs, UserID)));
        });
}

void fillUserListBox(QListWidget* list)
{
    fillList(
        Module, QStringLiteral("fillUserListBox"), [&] { return usersFor(list); },
        [&](const Recordset& rs) {
            auto* item = new QListWidgetItem(
                shown(rs, FirstName) + QLatin1Char(' ') + shown(rs, LastName), list);
            item->setData(Qt::UserRole, records::longField(rs, UserID));
        });
}

qint16 checkSelected(QTreeWidget* list)
{
    qint16 position = -1;
    try {
        required(list);
        const int count = list->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            if (list->topLevelItem(i)->isSelected()) {
                // Returns the 1-based position of the first selected item, so a selected third
                // item gives 3. It returns -1 when nothing is selected or the widget is null, in
                // which case the error is reported.
                position = qint16(i + 1);
                break;
            }
        }
    } catch (...) {
        errorForm(QStringLiteral("globalCode"), QStringLiteral("checkSelected"));
    }
    return position;
}

} // namespace globalCode

namespace projectMaintenanceCode {

void fillUserCombo(QComboBox* combo)
{
    int n = 0;
    fillList(
        QStringLiteral("projectMaintenanceCode"), QStringLiteral("fillUserCombo"),
        [&] {
            required(combo);
            // Unlike the user lists, the combo is emptied before the query, so a query that fails
            // leaves it empty.
            combo->clear();
            return globalCode::getRecordset(state().commands.cmdUsersByName);
        },
        [&](const Recordset& rs) {
            // n counts the items inserted so far, so each new item goes at the end.
            combo->insertItem(n++, shown(rs, FirstName) + QLatin1Char(' ') + shown(rs, LastName),
                              records::longField(rs, UserID));
        },
        [&] { combo->setCurrentIndex(-1); });
}

qint32 getComboItemID(const QComboBox* combo)
{
    required(combo);
    const int index = combo->currentIndex();
    // With no current item the result is 0, the identifier that stands for no row.
    if (index == -1)
        return 0;
    return combo->itemData(index).toInt();
}

qint16 findComboIndex(const QComboBox* combo, qint32 id)
{
    required(combo);
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        // Items without data are skipped; the first match wins, and -1 means none matched.
        if (data.isValid() && data.toInt() == id)
            return qint16(i);
    }
    return -1;
}

} // namespace projectMaintenanceCode
