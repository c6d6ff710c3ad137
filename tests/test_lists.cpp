// The list fillers and selection helpers over Qt's list widgets.

#include "records/gui/listFillers.h"
#include "store/commands.h"
#include "tests/support/fixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

using testing::TestOffice;

namespace {

// Returns the text in the given column of each top-level item, in list order.
QStringList texts(const QTreeWidget& list, int column)
{
    QStringList t;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        t << list.topLevelItem(i)->text(column);
    return t;
}

// Returns the key the fillers attached to each item, in list order, for comparing with key(id).
QStringList keys(const QTreeWidget& list)
{
    QStringList k;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        k << globalCode::itemKey(list.topLevelItem(i));
    return k;
}

QStringList selectedKeys(const QTreeWidget& list)
{
    QStringList k;
    for (QTreeWidgetItem* item : list.selectedItems())
        k << globalCode::itemKey(item);
    return k;
}

// Builds the "Item_<id>" form the tests expect on each item, the same form the idsFromKeys rows
// read back.
QString key(qint32 id)
{
    return QStringLiteral("Item_%1").arg(id);
}

// A list view as the screens have it: two columns, a stale item from an earlier fill.
void prepare(QTreeWidget& list)
{
    // The stale item lets a test prove that a filler clears the list before it fills it.
    list.setColumnCount(2);
    new QTreeWidgetItem(&list, QStringList{"stale", "stale"});
}

} // namespace

class TestLists : public QObject
{
    Q_OBJECT

    // A test that ends the program by mistake fails instead of ending the run.
    testing::EndRecorder m_ends;

private slots:
    // Projects are inserted as B, a, C, but are expected back as a-100, B-200, C-300, so the order
    // ignores case; a plain byte order would put "B" and "C" before "a".
    void projectsByNumberWithTheirKeys()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        testing::ErrorRecorder errors;
        const qint32 b = office.insertProject("B-200", "Bridge");
        const qint32 a = office.insertProject("a-100", "Annex");
        const qint32 c = office.insertProject("C-300", "Canal");
        QTreeWidget list;
        prepare(list);

        // A selection id of 0 selects nothing, and checkSelected then gives -1.
        globalCode::fillProjectListView(&list, 0);
        QCOMPARE(texts(list, 0), (QStringList{"a-100", "B-200", "C-300"}));
        QCOMPARE(texts(list, 1), (QStringList{"Annex", "Bridge", "Canal"}));
        QCOMPARE(keys(list), (QStringList{key(a), key(b), key(c)}));
        QVERIFY(list.selectedItems().isEmpty());
        QCOMPARE(globalCode::checkSelected(&list), qint16(-1));

        // Filling again with b's id selects b and makes it current. checkSelected gives 2 for the
        // second row, so its position counts from 1, unlike the item index 1.
        globalCode::fillProjectListView(&list, b);
        QCOMPARE(selectedKeys(list), QStringList{key(b)});
        QCOMPARE(globalCode::itemKey(list.currentItem()), key(b));
        QCOMPARE(globalCode::checkSelected(&list), qint16(2));
        // findItemByKey returns the item itself, here the third top-level item, for c's key.
        QCOMPARE(globalCode::findItemByKey(&list, key(c)), list.topLevelItem(2));
        QVERIFY(errors.reports.isEmpty());
    }

    // Another desk deleted the project to select: the list is complete and the failure reported.
    void aProjectToSelectThatIsGone()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        testing::ErrorRecorder errors;
        const qint32 a = office.insertProject("P1", "One");
        office.insertProject("P2", "Two");
        QTreeWidget list;
        // a + 50 names no project. Both rows are still listed, nothing is selected, and one
        // failure is reported under the filler's name.
        globalCode::fillProjectListView(&list, a + 50);
        QCOMPARE(list.topLevelItemCount(), 2);
        QVERIFY(list.selectedItems().isEmpty());
        QCOMPARE(errors.places(), QStringList{"globalCode.fillProjectListView"});
    }

    void usersInEveryKindOfList()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        testing::ErrorRecorder errors;
        // Users sort by last name, ignoring case (Adams, jones, Smith). The view shows "Last,
        // First" with the abbreviation in column 1.
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 bob = office.insertUser("Bob", "jones", "BJ", 2);
        const qint32 cy = office.insertUser("Cy", "Adams", "CA", 4);

        QTreeWidget view;
        prepare(view);
        globalCode::fillUserListView(&view);
        QCOMPARE(texts(view, 0), (QStringList{"Adams, Cy", "jones, Bob", "Smith, Ann"}));
        QCOMPARE(texts(view, 1), (QStringList{"CA", "BJ", "AS"}));
        QCOMPARE(keys(view), (QStringList{key(cy), key(bob), key(ann)}));
        QVERIFY(view.selectedItems().isEmpty());

        // The list box shows "First Last" and keeps each user id under Qt::UserRole, in the same
        // order as the view.
        QListWidget box;
        box.addItem("stale");
        globalCode::fillUserListBox(&box);
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.item(0)->text(), QStringLiteral("Cy Adams"));
        QCOMPARE(box.item(2)->text(), QStringLiteral("Ann Smith"));
        QCOMPARE(box.item(1)->data(Qt::UserRole).toInt(), bob);
        QCOMPARE(box.item(2)->data(Qt::UserRole).toInt(), ann);

        // The stale entry carries 99, so findComboIndex(…, 99) giving -1 later proves that the
        // fill removed it.
        QComboBox combo;
        combo.addItem("stale", 99);
        combo.setCurrentIndex(0);
        projectMaintenanceCode::fillUserCombo(&combo);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(2), QStringLiteral("Ann Smith"));
        // After a fill the combo has no current entry, and getComboItemID gives 0 for that case.
        // findComboIndex counts from 0 (Cy 0, Ann 2), unlike checkSelected.
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(projectMaintenanceCode::getComboItemID(&combo), 0);
        QCOMPARE(projectMaintenanceCode::findComboIndex(&combo, ann), qint16(2));
        QCOMPARE(projectMaintenanceCode::findComboIndex(&combo, cy), qint16(0));
        QCOMPARE(projectMaintenanceCode::findComboIndex(&combo, 99), qint16(-1));
        combo.setCurrentIndex(projectMaintenanceCode::findComboIndex(&combo, bob));
        QCOMPARE(projectMaintenanceCode::getComboItemID(&combo), bob);
        QVERIFY(errors.reports.isEmpty());
    }

    void emptyTablesGiveEmptyLists()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        QTreeWidget projects, users;
        prepare(projects);
        prepare(users);
        // Both lists lose their stale item even when the tables give no rows.
        globalCode::fillProjectListView(&projects, 0);
        globalCode::fillUserListView(&users);
        QCOMPARE(projects.topLevelItemCount(), 0);
        QCOMPARE(users.topLevelItemCount(), 0);
        QCOMPARE(globalCode::checkSelected(&users), qint16(-1));
    }

    void checkSelectedGivesTheFirstSelectedPosition()
    {
        QTreeWidget list;
        // MultiSelection lets two items be selected at once. Items 4 and then 2 are selected, and
        // the answer 3 is item 2's position counted from 1: the lowest selected position wins,
        // whatever the order of selection.
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        for (int i = 1; i <= 6; ++i)
            new QTreeWidgetItem(&list, QStringList{QString::number(i)});
        QCOMPARE(globalCode::checkSelected(&list), qint16(-1));
        list.topLevelItem(4)->setSelected(true);
        list.topLevelItem(2)->setSelected(true);
        QCOMPARE(globalCode::checkSelected(&list), qint16(3));
    }

    // The guarded fillers report a failure under their own names and leave.
    void failuresAreReportedByEachFiller_data()
    {
        // Each row names the place a filler reports under; the test below picks the filler by that
        // name's ending.
        QTest::addColumn<QString>("place");
        QTest::newRow("project list view") << "globalCode.fillProjectListView";
        QTest::newRow("user list view") << "globalCode.fillUserListView";
        QTest::newRow("user list box") << "globalCode.fillUserListBox";
        QTest::newRow("user combo") << "projectMaintenanceCode.fillUserCombo";
    }
    void failuresAreReportedByEachFiller()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, place);
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertUser("Ann", "Smith", "AS", 1);
        testing::ErrorRecorder errors;
        // Closing the main connection after the data is in place makes each filler's query fail,
        // so the report comes from the closed connection.
        desk.cnnMain.close();
        QTreeWidget view;
        QListWidget box;
        QComboBox combo;
        // The last branch covers the combo row, the only place not ending in one of the three
        // names.
        if (place.endsWith("fillProjectListView"))
            globalCode::fillProjectListView(&view, 0);
        else if (place.endsWith("fillUserListView"))
            globalCode::fillUserListView(&view);
        else if (place.endsWith("fillUserListBox"))
            globalCode::fillUserListBox(&box);
        else
            projectMaintenanceCode::fillUserCombo(&combo);
        QCOMPARE(errors.places(), QStringList{place});
        // The report's number must be the database-error number of Failure.
        QCOMPARE(errors.reports[0].number, long(Failure::DatabaseError));
    }

    void checkSelectedReportsItsFailure()
    {
        testing::ErrorRecorder errors;
        // Given no list, checkSelected reports under its own name and still answers -1.
        QCOMPARE(globalCode::checkSelected(nullptr), qint16(-1));
        QCOMPARE(errors.places(), QStringList{"globalCode.checkSelected"});
    }

    // The lost-login end is not a failure of the filler: the program ends.
    void aLostLoginEndsTheProgramFromAFiller()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        // usrCurrent names Ann, but no row in "Users Logged In" was inserted for her.
        desk.usrCurrent.lngUserID = office.insertUser("Ann", "Smith", "AS", 1);
        testing::ErrorRecorder errors;
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        QTreeWidget view;
        // The ProgramEnded exception passes out of the filler instead of being reported as its
        // failure; the local EndRecorder counts the one end.
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, globalCode::fillUserListView(&view));
        QCOMPARE(ends.ends, 1);
        QVERIFY(errors.reports.isEmpty());
    }

    void idsFromKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id"); // -1: the key is refused
        QTest::newRow("Item_7") << "Item_7" << 7;
        QTest::newRow("Item_12") << "Item_12" << 12;
        // The largest qint32 survives a round trip through makeItemKey and getIDFromKey.
        QTest::newRow("made") << globalCode::makeItemKey(2147483647) << 2147483647;
        // A tail that is not a number, an empty tail and an empty key all make getIDFromKey throw
        // Failure.
        QTest::newRow("no number") << "Item_x" << -1;
        QTest::newRow("empty tail") << "Item_" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void idsFromKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, id);
        if (id < 0) {
            QVERIFY_THROWS_EXCEPTION(Failure, globalCode::getIDFromKey(key));
            return;
        }
        QCOMPARE(globalCode::getIDFromKey(key), id);
    }

    void foldersOfPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder"); // "<program>": the program's folder
        // The folder is the text before the last separator, "\\" or "/" alike.
        QTest::newRow("windows") << "C:\\Data\\tallyroll.mdb"
                                 << "C:\\Data";
        QTest::newRow("posix") << "/srv/office/tallyroll.mdb"
                               << "/srv/office";
        // "/srv/a\\b/tallyroll.mdb" has its last separator at the final "/", which leaves
        // "/srv/a\\b".
        QTest::newRow("mixed: last separator") << "/srv/a\\b/tallyroll.mdb"
                                               << "/srv/a\\b";
        QTest::newRow("no separator") << "tallyroll.mdb"
                                      << "tallyroll.mdb";
        QTest::newRow("empty") << ""
                               << "<program>";
        QTest::newRow("null") << QString() << "<program>";
        // A separator at position 0 leaves nothing before it, so this gives the program folder, as
        // an empty or null path does.
        QTest::newRow("only a leading separator") << "\\tallyroll.mdb"
                                                  << "<program>";
    }
    void foldersOfPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        // A known program folder gives the "<program>" rows a fixed answer; it is cleared
        // afterwards so later tests see none set.
        platform::setProgramFolder("/opt/tallyroll");
        QCOMPARE(globalCode::getFolderFromPath(path),
                 folder == "<program>" ? QStringLiteral("/opt/tallyroll") : folder);
        platform::setProgramFolder(QString());
    }
};

QTEST_MAIN(TestLists)
#include "test_lists.moc"
