// The user, project and time records: loading, adding, editing, deleting, the saved copies, the
// Null repairs, the single-precision hours, and what two desks see of each other's writes.

#include "records/cascadeDeletes.h"
#include "records/clsProject.h"
#include "records/clsTime.h"
#include "records/clsUser.h"
#include "security/clsMD5.h"
#include "settings/iniCode.h"
#include "store/commands.h"
#include "tests/support/fixture.h"

#include <cmath>

using testing::TestOffice;

namespace {

clsUser someUser(const QString& first, const QString& last, const QString& abbreviation,
                 quint8 level, const QString& digest = QString())
{
    clsUser u;
    u.clear();
    u.strFirstName = first;
    u.strLastName = last;
    u.strAbbreviation = abbreviation;
    u.bytSecurityLevel = level;
    u.strMD5 = digest.isNull() ? QStringLiteral("") : digest;
    return u;
}

clsProject someProject(const QString& number, const QString& name)
{
    clsProject p;
    p.clear();
    p.strProjectNumber = number;
    p.strProjectName = name;
    p.strProjectDescription = QStringLiteral("Footbridge over the canal");
    p.strCustomer = QStringLiteral("City Works");
    p.datCreated = QDate(2026, 3, 2);
    p.lngCreatedByID = 3;
    p.lngManagerID = 4;
    p.curBudgetLabour = *Currency::parse(QStringLiteral("1000.25"));
    p.curBudgetMaterial = *Currency::parse(QStringLiteral("200"));
    p.curBudgetTravel = *Currency::parse(QStringLiteral("0.75"));
    return p;
}

QVariant column(TestOffice& office, const QString& table, const QString& name, const QString& key,
                qint32 id)
{
    return office.scalar(
        QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?").arg(name, table, key), {id});
}

int count(TestOffice& office, const QString& sql, const QVariantList& values = {})
{
    return office.scalar(QStringLiteral("SELECT count(*) FROM ") + sql, values).toInt();
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

    // A test that ends the program by mistake fails instead of ending the run.
    testing::EndRecorder m_ends;

private slots:
    // ---- users -----------------------------------------------------------------------------

    void loadUserReadsTheRowAndRepairsANullPassword()
    {
        // Ann's password is stored as SQL NULL, the case loadUser has to repair; Bob's row is
        // added after her so a load that read the wrong row would show up.
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 3, QVariant());
        office.insertUser("Bob", "Jones", "BJ", 1, clsMD5().MD5("x"));

        clsUser& u = desk.usrEdit;
        // A non-empty digest set beforehand shows that loadUser overwrites strMD5 with the
        // repaired empty value instead of leaving the old one in place.
        u.strMD5 = "stale";
        u.loadUser(ann);
        QCOMPARE(u.lngUserID, ann);
        QCOMPARE(u.strFirstName, QStringLiteral("Ann"));
        QCOMPARE(u.strLastName, QStringLiteral("Smith"));
        QCOMPARE(u.strAbbreviation, QStringLiteral("AS"));
        QCOMPARE(int(u.bytSecurityLevel), 3);
        // The NULL password arrives in memory as an empty string, and the load also writes that
        // empty string back to the row, so after a plain read the column is no longer NULL.
        QCOMPARE(u.strMD5, QString());
        const QVariant stored = column(office, "User Details", "strPassword", "lngUserID", ann);
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.toString(), QString());
        // Loading is not a save: the saved copy is the screen's business.
        QCOMPARE(desk.usrSaved.lngUserID, 0);
    }

    // Checks that a failed lookup leaves the record as it was.
    void loadUserOfAMissingRowChangesNothing()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 3, clsMD5().MD5("pw"));
        clsUser& u = desk.usrEdit;
        u.loadUser(ann);
        // The copy is taken after a good load, so a load of an absent key must leave every field
        // equal to it, the digest included, rather than clearing the record.
        const clsUser before = u;
        u.loadUser(ann + 100);
        QCOMPARE(u, before);
        QCOMPARE(u.strMD5, clsMD5().MD5("pw"));
    }

    // Unlike the password, a NULL abbreviation is not repaired.
    void aNullNameIsAFailureAndLeavesTheRecord()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 3, clsMD5().MD5("pw"));
        // Every row's abbreviation is set to NULL, so loadUser meets it on Ann's row and throws
        // Failure 94.
        office.execute("UPDATE \"User Details\" SET \"strAbbreviation\" = NULL");
        clsUser& u = desk.usrEdit;
        u.clear();
        try {
            u.loadUser(ann);
            QFAIL("a Null abbreviation was read");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), 94L);
        }
        // The identifier and first name are still as clear() left them, so the failure comes
        // before these fields are assigned.
        QCOMPARE(u.lngUserID, 0);
        QCOMPARE(u.strFirstName, QString());
    }

    void addUserStoresADigest_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        // An empty digest is replaced by the digest of "8461", the same value the
        // unwritable-folder test expects; a digest already set is stored unchanged.
        QTest::newRow("none: the default password's") << "" << clsMD5().MD5("8461");
        QTest::newRow("set beforehand: unchanged")
            << clsMD5().MD5("s3cret") << clsMD5().MD5("s3cret");
    }
    void addUserStoresADigest()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, given);
        QFETCH(QString, stored);
        TestOffice office;
        ProgramState& desk = office.desk();
        clsUser& u = desk.usrEdit;
        u = someUser("Ann", "Smith", "AS", 2, given);
        // addUser hashes the default password only when strMD5 is empty, then inserts the row.
        u.addUser();

        // addUser does not read the new row's identifier back into the record; projects and times
        // use getLatestProject and getLatestTime for that instead.
        QCOMPARE(u.lngUserID, 0);
        QCOMPARE(u.strMD5, stored);
        // Because the record is desk.usrEdit, addUser also copies it into usrSaved, with the
        // digest it filled in.
        QCOMPARE(desk.usrSaved, u);
        QCOMPARE(count(office, "\"User Details\""), 1);
        QCOMPARE(office.scalar("SELECT \"strPassword\" FROM \"User Details\"").toString(), stored);
        QCOMPARE(office.scalar("SELECT \"strLastName\" FROM \"User Details\"").toString(),
                 QStringLiteral("Smith"));
        QCOMPARE(office.scalar("SELECT \"strAbbreviation\" FROM \"User Details\"").toString(),
                 QStringLiteral("AS"));
        QCOMPARE(office.scalar("SELECT \"bytSecurityLevel\" FROM \"User Details\"").toInt(), 2);
    }

    void theDefaultPasswordIsASetting()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        // Writing DefaultPassword under the "default" section changes the password whose digest
        // addUser stores for a user with no digest, here "tulip" instead of the built-in one.
        iniCode::writeINIFile("default", "DefaultPassword", "tulip");
        // A local record, not desk.usrEdit, so the add leaves usrSaved as the desk started it.
        clsUser u = someUser("Ann", "Smith", "AS", 1);
        u.addUser();
        QCOMPARE(office.scalar("SELECT \"strPassword\" FROM \"User Details\"").toString(),
                 clsMD5().MD5("tulip"));
        // Only the screen's usrEdit refreshes the saved copy.
        QCOMPARE(desk.usrSaved.strLastName, QString());
    }

    void addUserInAnUnwritableFolderStoresTheBuiltInDefault()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        // Even with the program folder made unwritable, the add still succeeds and stores the same
        // digest as when no setting is written.
        platform::setProgramFolder(testing::unwritableFolder(office.folder()));
        testing::MessageRecorder boxes;
        clsUser u = someUser("Ann", "Smith", "AS", 1);
        u.addUser();
        QCOMPARE(office.scalar("SELECT \"strPassword\" FROM \"User Details\"").toString(),
                 clsMD5().MD5("8461"));
    }

    void editUserWritesAndKeepsTheSavedCopyRule()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1, clsMD5().MD5("pw"));
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 1, clsMD5().MD5("pw"));

        // editUser writes every column of the record to the row named by its argument, then
        // refreshes usrSaved when the record is usrEdit.
        desk.usrEdit.loadUser(ann);
        desk.usrEdit.strLastName = "Smythe";
        desk.usrEdit.bytSecurityLevel = 4;
        // An empty digest is not replaced by the default password on edit, unlike on add.
        desk.usrEdit.strMD5 = "";
        desk.usrEdit.editUser(ann);
        QCOMPARE(desk.usrSaved, desk.usrEdit);
        QCOMPARE(column(office, "User Details", "strLastName", "lngUserID", ann).toString(),
                 QStringLiteral("Smythe"));
        QCOMPARE(column(office, "User Details", "bytSecurityLevel", "lngUserID", ann).toInt(), 4);
        // An empty digest is written as it is.
        const QVariant digest = column(office, "User Details", "strPassword", "lngUserID", ann);
        QVERIFY(!digest.isNull());
        QCOMPARE(digest.toString(), QString());
        // The other row is untouched.
        QCOMPARE(column(office, "User Details", "strLastName", "lngUserID", bob).toString(),
                 QStringLiteral("Jones"));

        // A password change writes usrCurrent: the saved copy stays as it was.
        const clsUser saved = desk.usrSaved;
        // A login row for Bob is inserted before usrCurrent is loaded, as the logged-in user's
        // record would be.
        office.insertLogin(bob);
        desk.usrCurrent.loadUser(bob);
        desk.usrCurrent.strMD5 = clsMD5().MD5("new");
        // Written through usrCurrent, so the saved copy is not refreshed, even though the row
        // changes.
        desk.usrCurrent.editUser(bob);
        QCOMPARE(desk.usrSaved, saved);
        QCOMPARE(column(office, "User Details", "strPassword", "lngUserID", bob).toString(),
                 clsMD5().MD5("new"));

        // A missing row: nothing written, saved copy untouched.
        desk.usrEdit.strLastName = "Nobody";
        // No row has this key, so nothing is updated and the saved copy is not refreshed either:
        // the refresh follows only a write that found its row.
        desk.usrEdit.editUser(bob + 50);
        QCOMPARE(desk.usrSaved, saved);
        QCOMPARE(count(office, "\"User Details\" WHERE \"strLastName\" = 'Nobody'"), 0);
        // The identifier column is never written.
        desk.usrEdit.lngUserID = 999;
        desk.usrEdit.editUser(ann);
        QCOMPARE(count(office, "\"User Details\" WHERE \"lngUserID\" = ?", {ann}), 1);
    }

    void deleteUserDeletesItsOwnRowOnly()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1, clsMD5().MD5("pw"));
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 1, clsMD5().MD5("pw"));
        // A time entry for Ann shows that deleting her user row leaves her times alone.
        office.insertTime(office.insertProject("P1", "One"), ann, QDate(2026, 3, 2), 1);

        clsUser u;
        u.clear();
        // deleteUser takes no argument and uses the record's own lngUserID; after clear() that is
        // 0, which matches no row.
        u.deleteUser(); // identifier 0
        QCOMPARE(count(office, "\"User Details\""), 2);

        // Loading sets lngUserID to Ann's key, so the next delete removes her row.
        u.loadUser(ann);
        u.deleteUser();
        QCOMPARE(count(office, "\"User Details\" WHERE \"lngUserID\" = ?", {ann}), 0);
        QCOMPARE(count(office, "\"User Details\" WHERE \"lngUserID\" = ?", {bob}), 1);
        QCOMPARE(u.strFirstName, QStringLiteral("Ann")); // the record is left as it was
        QCOMPARE(count(office, "\"Times\""), 1);         // times are the cascade's business
        // Ann's row is already gone, so this delete matches nothing and Bob's row remains the only
        // one.
        u.deleteUser();                                  // gone already: nothing happens
        QCOMPARE(count(office, "\"User Details\""), 1);
        Q_UNUSED(desk);
    }

    void copyAndClearUser()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        clsUser a = someUser("Ann", "Smith", "AS", 3, clsMD5().MD5("pw"));
        a.lngUserID = 12;
        clsUser b;
        // The direction matters: a.copyUser(b) fills b from a, leaving a as it was.
        a.copyUser(b);
        QCOMPARE(b, a);
        // clear() zeroes the identifier and level and empties each string, the digest included.
        b.clear();
        QCOMPARE(b.lngUserID, 0);
        QCOMPARE(int(b.bytSecurityLevel), 0);
        QVERIFY(b.strFirstName.isEmpty() && b.strLastName.isEmpty() &&
                b.strAbbreviation.isEmpty() && b.strMD5.isEmpty());
    }

    // ---- projects --------------------------------------------------------------------------

    void newAndClearedProjects()
    {
        // A newly constructed project and a cleared one are not the same: construction gives
        // 1899-12-30 for both dates, clear() gives 1900-01-01.
        clsProject p;
        QCOMPARE(p.datCreated, QDate(1899, 12, 30));
        QCOMPARE(p.datClosed, QDate(1899, 12, 30));
        p = someProject("P1", "One");
        p.clear();
        QCOMPARE(p.datCreated, QDate(1900, 1, 1));
        QCOMPARE(p.datClosed, QDate(1900, 1, 1));
        QCOMPARE(p.lngProjectID, 0);
        QCOMPARE(p.lngManagerID, 0);
        QCOMPARE(p.curBudgetLabour, Currency{});
        QVERIFY(p.strProjectName.isEmpty() && p.strCustomer.isEmpty());
    }

    void addProjectStoresEveryValueExactly()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        // Working on desk.prjEdit, so addProject also refreshes prjSaved.
        clsProject& p = desk.prjEdit;
        p = someProject("P-7", "Footbridge");
        p.addProject();
        // As with users, the new row's identifier is not copied into the record.
        QCOMPARE(p.lngProjectID, 0);
        QCOMPARE(desk.prjSaved, p);

        // getLatestProject returns the identifier of this desk's most recent add; here it is the
        // only project.
        const qint32 id = p.getLatestProject();
        QVERIFY(id > 0);
        clsProject back;
        back.loadProject(id);
        // The expected record is the added one with the new identifier, so every other field must
        // survive the round trip unchanged.
        clsProject expected = p;
        expected.lngProjectID = id;
        QCOMPARE(back, expected);
        // Currency holds ten-thousandths as an integer: 1000.25 × 10000 = 10002500 and 0.75 ×
        // 10000 = 7500, so no floating-point rounding enters.
        QCOMPARE(back.curBudgetLabour.tenThousandths, 10002500LL);
        QCOMPARE(back.curBudgetTravel.tenThousandths, 7500LL);
        // someProject never sets datClosed, so clear()'s 1900-01-01 goes into the row and comes
        // back.
        QCOMPARE(back.datClosed, QDate(1900, 1, 1));
        // The column itself holds the integer count: 200 × 10000 = 2000000.
        QCOMPARE(
            column(office, "Project Details", "curBudgetMaterial", "lngProjectID", id).toLongLong(),
            2000000LL);
    }

    void loadProjectRepairsANullDescription()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        // No description is passed, so memProjectDescription is stored NULL, while customer,
        // manager and creation date are set to check the rest of the row is read.
        const qint32 id = office.insertProject("P1", "One", "Acme", 2, QDate(2025, 11, 3));
        QVERIFY(column(office, "Project Details", "memProjectDescription", "lngProjectID", id)
                    .isNull());
        clsProject p;
        p.strProjectDescription = "stale";
        // Like the NULL password, the NULL description becomes an empty string in memory and is
        // written back, as the next checks show.
        p.loadProject(id);
        QCOMPARE(p.strProjectDescription, QString());
        QCOMPARE(p.strCustomer, QStringLiteral("Acme"));
        QCOMPARE(p.datCreated, QDate(2025, 11, 3));
        QCOMPARE(p.lngManagerID, 2);
        const QVariant repaired =
            column(office, "Project Details", "memProjectDescription", "lngProjectID", id);
        QVERIFY(!repaired.isNull());
        QCOMPARE(repaired.toString(), QString());

        // A missing row changes nothing.
        const clsProject before = p;
        // Only one project was inserted, so id + 1 names no row and the load must leave every
        // field as it was.
        p.loadProject(id + 1);
        QCOMPARE(p, before);
    }

    void editProjectWritesTheRowAndTheSavedCopy()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 one = office.insertProject("P1", "One");
        const qint32 two = office.insertProject("P2", "Two");
        // editProject writes every field to the row named by its argument, then refreshes prjSaved
        // because the record is prjEdit.
        desk.prjEdit.loadProject(one);
        desk.prjEdit.strProjectName = "Renamed";
        desk.prjEdit.datClosed = QDate(2026, 6, 30);
        // Four decimals check that the edit keeps Currency's full precision: 12.3456 is 123456
        // ten-thousandths.
        desk.prjEdit.curBudgetTravel = *Currency::parse("12.3456");
        desk.prjEdit.editProject(one);
        QCOMPARE(desk.prjSaved, desk.prjEdit);
        clsProject back;
        // A separate record reads the row back, so the comparison covers the stored values, not
        // just the in-memory ones.
        back.loadProject(one);
        QCOMPARE(back, desk.prjEdit);
        QCOMPARE(
            column(office, "Project Details", "strProjectName", "lngProjectID", two).toString(),
            QStringLiteral("Two"));

        const clsProject saved = desk.prjSaved;
        desk.prjEdit.strProjectName = "Lost";
        // No row has this key: nothing is written and prjSaved keeps the earlier edit.
        desk.prjEdit.editProject(two + 10);
        QCOMPARE(desk.prjSaved, saved);
        QCOMPARE(count(office, "\"Project Details\" WHERE \"strProjectName\" = 'Lost'"), 0);
    }

    void deleteProjectDeletesItsOwnRowOnly()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        const qint32 one = office.insertProject("P1", "One");
        const qint32 two = office.insertProject("P2", "Two");
        clsProject p;
        p.clear();
        // As with users, deleteProject uses the record's own lngProjectID, which clear() set to 0.
        p.deleteProject();
        QCOMPARE(count(office, "\"Project Details\""), 2);
        p.loadProject(one);
        p.deleteProject();
        QCOMPARE(count(office, "\"Project Details\" WHERE \"lngProjectID\" = ?", {two}), 1);
        QCOMPARE(count(office, "\"Project Details\""), 1);
        // The record keeps its identifier after its row is deleted.
        QCOMPARE(p.lngProjectID, one);
    }

    void getLatestProjectWithoutAnAddOfThisDesk()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        clsProject p;
        // With no project rows the result is 0, not a failure, unlike getLatestTime, which throws
        // on an empty table.
        QCOMPARE(p.getLatestProject(), 0);
        // The highest identifier, whatever the creation dates.
        office.insertProject("P1", "One", "", 0, QDate(2026, 5, 1));
        // Without an add by this desk, the latest project is the one with the highest identifier:
        // P2, created in 2020, wins over P1, created in 2026.
        const qint32 newest = office.insertProject("P2", "Two", "", 0, QDate(2020, 1, 1));
        QCOMPARE(p.getLatestProject(), newest);
    }

    void projectDisplayGoesThroughItsHandler()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        testing::ErrorRecorder errors;
        // With no display handler set, Display does nothing and reports no error.
        desk.prjEdit.Display(); // no screen: nothing happens
        QList<clsProject*> shown;
        // setDisplayHandler returns the handler it replaces, which is put back at the end so later
        // tests see the old one.
        auto previous = clsProject::setDisplayHandler([&](clsProject& p) {
            // The handler receives the record by reference, so the list holds its address, and a
            // project named "bad" makes it throw Failure 380.
            shown << &p;
            if (p.strProjectName == QLatin1String("bad"))
                throw Failure(380, "Invalid property value");
        });
        desk.prjEdit.Display();
        QCOMPARE(shown, QList<clsProject*>{&desk.prjEdit});
        QVERIFY(errors.reports.isEmpty());
        desk.prjEdit.strProjectName = "bad";
        // The handler's Failure does not escape Display; it is reported once under the place name
        // "clsProject.Display".
        desk.prjEdit.Display();
        QCOMPARE(errors.places(), QStringList{"clsProject.Display"});
        clsProject::setDisplayHandler(previous);
    }

    // ---- time entries ----------------------------------------------------------------------

    void hoursAreSinglePrecision_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("expected"); // as the spreadsheet would print it
        // The expected values are the floats nearest to the given doubles, written to 15
        // significant digits: 0.25 and 2 are exact in a float, 0.1 and 7.1 are not.
        QTest::newRow("0.1") << 0.1 << 0.100000001490116;
        QTest::newRow("7.1") << 7.1 << 7.09999990463257;
        QTest::newRow("quarter") << 0.25 << 0.25;
        QTest::newRow("2") << 2.0 << 2.0;
    }
    void hoursAreSinglePrecision()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(double, given);
        QFETCH(double, expected);
        TestOffice office;
        ProgramState& desk = office.desk();
        // addTime stores the desk's shown date, not the record's own.
        desk.datShownDate = QDate(2026, 3, 4);
        clsTime& t = desk.timEdit;
        t.clear();
        t.lngProjectID = office.insertProject("P1", "One");
        t.dblHours = given;
        // Checked before any write: dblHours holds a float, so assigning 0.1 already rounds it to
        // 0.100000001490116…; the 5e-15 tolerance covers the 15-digit printing.
        QVERIFY(std::abs(double(t.dblHours) - expected) < 5e-15);
        t.addTime();
        const clsTime back = t.getLatestTime();
        // Both the record read back and the stored column equal double(float(given)), so the
        // float's value is stored exactly, neither rounded again nor widened from the original
        // double.
        QCOMPARE(double(back.dblHours), double(float(given)));
        QVERIFY(std::abs(office.scalar("SELECT \"dblHours\" FROM \"Times\"").toDouble() -
                         expected) < 5e-15);
        QCOMPARE(office.scalar("SELECT \"dblHours\" FROM \"Times\"").toDouble(),
                 double(float(given)));
    }

    void clearedTimeBelongsToTheLoggedInUser()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        clsTime t;
        QCOMPARE(t.datDate, QDate(1899, 12, 30));
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        // clear() takes lngUserID from usrCurrent, so the logged-in user is loaded first.
        office.insertLogin(ann);
        desk.usrCurrent.loadUser(ann);
        t.lngID = 5;
        t.lngProjectID = 6;
        t.strDescription = "x";
        t.dblHours = 3;
        t.blnInvoiced = true;
        t.datDate = QDate(2026, 1, 1);
        // Every other field returns to its newly constructed value, the date included, not
        // clear()'s project-style 1900-01-01.
        t.clear();
        clsTime expected;
        expected.lngUserID = ann;
        QCOMPARE(t, expected);
        QCOMPARE(t.datDate, QDate(1899, 12, 30));
    }

    void addTimeWritesTheShownDayAndNotInvoiced()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 project = office.insertProject("P1", "One");
        desk.datShownDate = QDate(2026, 3, 4);
        clsTime& t = desk.timEdit;
        t.clear();
        t.lngUserID = ann;
        t.lngProjectID = project;
        t.strDescription = "Site visit";
        // The 2020 date and the invoiced flag are set to show that addTime ignores both: the row
        // gets the shown date and false.
        t.datDate = QDate(2020, 1, 1);
        t.dblHours = 1.5;
        t.blnInvoiced = true;
        t.addTime();
        QCOMPARE(t.lngID, 0);
        // The saved copy carries the record's own date.
        QCOMPARE(desk.timSaved, t);

        // A fresh record suffices: getLatestTime returns the entry as a new record instead of
        // filling the one it is called on.
        const clsTime back = clsTime().getLatestTime();
        QVERIFY(back.lngID > 0);
        QCOMPARE(back.datDate, QDate(2026, 3, 4));
        QCOMPARE(back.blnInvoiced, false);
        QCOMPARE(back.lngUserID, ann);
        QCOMPARE(back.lngProjectID, project);
        QCOMPARE(back.strDescription, QStringLiteral("Site visit"));
        // 1.5 is exact in a float, so the hours compare equal.
        QCOMPARE(back.dblHours, 1.5f);
    }

    void editTimeKeepsUserAndInvoicedFlag()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 1);
        const qint32 p1 = office.insertProject("P1", "One");
        const qint32 p2 = office.insertProject("P2", "Two");
        const qint32 id = office.insertTime(p1, ann, QDate(2026, 3, 2), 2, false, "Drawing");
        // A second entry of the same user, project and day shows that editTime touches only the
        // row named by its argument.
        const qint32 other = office.insertTime(p1, ann, QDate(2026, 3, 2), 4, false, "Other");

        clsTime& t = desk.timEdit;
        t.loadTime(id);
        QCOMPARE(t.blnInvoiced, false);
        // Changing the user and the invoiced flag in memory; editTime does not write these two
        // columns, so the row keeps Ann and false.
        t.lngUserID = bob;
        t.blnInvoiced = true;
        t.lngProjectID = p2;
        t.datDate = QDate(2026, 3, 3);
        t.strDescription = "Drawings";
        t.dblHours = 2.5;
        t.editTime(id);
        // timSaved copies the record as it stands in memory, Bob and the invoiced flag included,
        // even though the row does not hold them.
        QCOMPARE(desk.timSaved, t);
        clsTime back;
        back.loadTime(id);
        QCOMPARE(back.lngUserID, ann);
        QCOMPARE(back.blnInvoiced, false);
        QCOMPARE(back.lngProjectID, p2);
        QCOMPARE(back.datDate, QDate(2026, 3, 3));
        QCOMPARE(back.strDescription, QStringLiteral("Drawings"));
        QCOMPARE(back.dblHours, 2.5f);
        QCOMPARE(column(office, "Times", "memDescription", "lngID", other).toString(),
                 QStringLiteral("Other"));

        // The task timer's minute writes of timTimed leave timSaved alone.
        const clsTime saved = desk.timSaved;
        desk.timTimed.loadTime(other);
        // One minute as a float is 1.0f / 60; the row must then hold exactly 4.0f + 1.0f / 60,
        // float arithmetic throughout.
        desk.timTimed.dblHours += 1.0f / 60;
        // An edit through timTimed writes the row but, unlike one through timEdit, leaves timSaved
        // alone.
        desk.timTimed.editTime(other);
        QCOMPARE(desk.timSaved, saved);
        QCOMPARE(column(office, "Times", "dblHours", "lngID", other).toDouble(),
                 double(4.0f + 1.0f / 60));

        // A missing row: nothing written, saved copy untouched.
        t.strDescription = "Lost";
        // No row has this key: nothing written, and the description "Lost" never reaches the
        // table.
        t.editTime(other + 100);
        QCOMPARE(desk.timSaved, saved);
        QCOMPARE(count(office, "\"Times\" WHERE \"memDescription\" = 'Lost'"), 0);
    }

    // An entry another desk marked invoiced after this desk read it (the time entry dialog open
    // on it, or the task timer counting it) is not written over, by either record.
    void editTimeRefusesAnEntryMarkedInvoicedElsewhere_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::newRow("the dialog's entry") << false;
        QTest::newRow("the timed entry") << true;
    }
    void editTimeRefusesAnEntryMarkedInvoicedElsewhere()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, timed);
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 p1 = office.insertProject("P1", "One");
        const qint32 id = office.insertTime(p1, ann, QDate(2026, 3, 2), 2, false, "Drawing");
        // The same check runs through both records, so neither timEdit nor timTimed may skip it.
        clsTime& t = timed ? desk.timTimed : desk.timEdit;
        t.loadTime(id);
        const clsTime saved = desk.timSaved;

        // A second desk shares the office's tables; inside DeskScope its connection marks the
        // entry invoiced after this desk loaded it.
        auto financial = office.newDesk();
        {
            DeskScope scope(*financial);
            financial->cnnMain.execute(
                "UPDATE \"Times\" SET \"blnInvoiced\" = ? WHERE \"lngID\" = ?", {true, id});
        }
        t.strDescription = "Changed after billing";
        t.dblHours += 1;
        try {
            // editTime reads the row's invoiced flag again before writing and throws
            // Failure::RowChanged with this message when it has been set since the load.
            t.editTime(id);
            QFAIL("an invoiced entry was written over");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), long(Failure::RowChanged));
            QCOMPARE(
                f.description(),
                QStringLiteral("You cannot edit this time as it has been marked as invoiced."));
        }
        clsTime back;
        back.loadTime(id);
        // The row keeps its old description and hours while the other desk's invoiced flag stays
        // set, and timSaved is untouched.
        QCOMPARE(back.strDescription, QStringLiteral("Drawing"));
        QCOMPARE(back.dblHours, 2.0f);
        QCOMPARE(back.blnInvoiced, true);
        QCOMPARE(desk.timSaved, saved);
    }

    // The time entry dialog picked its project from a list read before another desk deleted the
    // project: neither a new entry nor an edit may leave an entry on a project that is not there.
    void timesAreNotWrittenOnADeletedProject_data()
    {
        QTest::addColumn<bool>("add");
        QTest::newRow("a new entry") << true;
        QTest::newRow("an entry moved onto it") << false;
    }
    void timesAreNotWrittenOnADeletedProject()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, add);
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 kept = office.insertProject("P1", "Kept");
        const qint32 gone = office.insertProject("P2", "Gone");
        const qint32 id = office.insertTime(kept, ann, QDate(2026, 3, 2), 2, false, "Drawing");
        clsTime& t = desk.timEdit;
        // A new entry starts from clear(); the edit case starts from the loaded entry, which is on
        // the kept project.
        if (add)
            t.clear();
        else
            t.loadTime(id);
        t.lngUserID = ann;
        t.lngProjectID = gone;
        t.strDescription = "On the deleted project";
        // Another desk deletes the project and its times while this desk's record still names it;
        // the project has no entries, so no time row goes.
        auto manager = office.newDesk();
        {
            DeskScope scope(*manager);
            timesheetCode::deleteProjectAndTimes(gone);
        }
        const clsTime saved = desk.timSaved;
        // Both addTime and editTime check that the record's project still exists before writing
        // and fail with RowChanged, the description saying it is "no longer there".
        try {
            if (add)
                t.addTime();
            else
                t.editTime(id);
            QFAIL("an entry was written on a deleted project");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), long(Failure::RowChanged));
            QVERIFY2(f.description().contains("no longer there"), qPrintable(f.description()));
        }
        // Still one entry: the add wrote nothing, and the edit left the existing entry on the kept
        // project with its old description.
        QCOMPARE(count(office, "\"Times\""), 1);
        QCOMPARE(column(office, "Times", "lngProjectID", "lngID", id).toInt(), kept);
        QCOMPARE(column(office, "Times", "memDescription", "lngID", id).toString(),
                 QStringLiteral("Drawing"));
        QCOMPARE(desk.timSaved, saved);
    }

    void deleteTimeDeletesThatEntryOnly()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        const qint32 p = office.insertProject("P1", "One");
        const qint32 a = office.insertTime(p, 1, QDate(2026, 3, 2), 1);
        const qint32 b = office.insertTime(p, 1, QDate(2026, 3, 2), 2);
        // Unlike deleteUser and deleteProject, deleteTime takes the key as its argument; a key
        // with no row deletes nothing.
        clsTime().deleteTime(b + 10);
        QCOMPARE(count(office, "\"Times\""), 2);
        clsTime().deleteTime(b);
        QCOMPARE(count(office, "\"Times\""), 1);
        QCOMPARE(office.scalar("SELECT \"lngID\" FROM \"Times\"").toInt(), a);
    }

    void getLatestTimeOnAnEmptyTableIsAFailure()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        try {
            // On an empty table getLatestTime throws Failure 94 instead of returning a cleared
            // record.
            clsTime().getLatestTime();
            QFAIL("no failure on an empty table");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), 94L);
        }
        // Without an add of this desk: the highest identifier.
        const qint32 p = office.insertProject("P1", "One");
        office.insertTime(p, 1, QDate(2026, 3, 2), 1);
        // Without an add by this desk, the entry with the highest identifier is returned, even
        // though its date is earlier.
        const qint32 newest = office.insertTime(p, 2, QDate(2026, 1, 2), 3);
        QCOMPARE(clsTime().getLatestTime().lngID, newest);
    }

    // ---- two desks -------------------------------------------------------------------------

    void theLatestRowIsThisDesksOwn()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& a = office.desk();
        // Both desks work on the same tables; desk b acts only inside DeskScope blocks, desk a
        // outside them.
        auto b = office.newDesk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 1);
        const qint32 project = office.insertProject("P1", "One");
        // Both desks show the same day, so the two entries differ only in user and description.
        a.datShownDate = b->datShownDate = QDate(2026, 3, 4);

        a.timEdit.clear();
        a.timEdit.lngUserID = ann;
        a.timEdit.lngProjectID = project;
        a.timEdit.strDescription = "Ann's";
        a.timEdit.addTime();
        a.prjEdit = someProject("A-1", "Ann's project");
        a.prjEdit.addProject();
        {
            DeskScope onB(*b);
            b->timEdit.clear();
            b->timEdit.lngUserID = bob;
            b->timEdit.lngProjectID = project;
            b->timEdit.strDescription = "Bob's";
            b->timEdit.addTime();
            b->prjEdit = someProject("B-1", "Bob's project");
            b->prjEdit.addProject();
        }
        // Desk a gets back its own entry, though Bob's was added later with a higher identifier:
        // the latest row is per desk.
        const clsTime latest = a.timEdit.getLatestTime();
        QCOMPARE(latest.strDescription, QStringLiteral("Ann's"));
        QCOMPARE(latest.lngUserID, ann);
        QVERIFY(latest.lngID < office.scalar("SELECT max(\"lngID\") FROM \"Times\"").toInt());
        const qint32 aProject = a.prjEdit.getLatestProject();
        QCOMPARE(column(office, "Project Details", "strProjectNumber", "lngProjectID", aProject)
                     .toString(),
                 QStringLiteral("A-1"));
        {
            DeskScope onB(*b);
            // timTimed is a different record of desk b, yet it still returns Bob's entry, so the
            // latest entry belongs to the desk and not to the record that added it.
            QCOMPARE(b->timTimed.getLatestTime().strDescription, QStringLiteral("Bob's"));
            // A fresh project record inside b's scope returns B-1, so the desk in scope decides
            // which row is the latest.
            const qint32 bProject = clsProject().getLatestProject();
            QCOMPARE(column(office, "Project Details", "strProjectNumber", "lngProjectID", bProject)
                         .toString(),
                     QStringLiteral("B-1"));
        }

        // Once this desk's own entry is gone, it is not returned any more.
        a.timEdit.deleteTime(latest.lngID);
        QVERIFY(a.timEdit.getLatestTime().lngID != latest.lngID);
    }

    void theLastWriteWins_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("user") << "user";
        QTest::newRow("project") << "project";
        QTest::newRow("time") << "time";
    }
    // These edits have no conflict check: desk a writes over desk b's change, and because a writes
    // every field from its earlier load, b's change to a second column is undone as well.
    void theLastWriteWins()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, record);
        TestOffice office;
        ProgramState& a = office.desk();
        auto b = office.newDesk();
        const qint32 user = office.insertUser("Ann", "Smith", "AS", 1, clsMD5().MD5("pw"));
        const qint32 project = office.insertProject("P1", "One", "Acme");
        const qint32 time = office.insertTime(project, user, QDate(2026, 3, 2), 1, false, "Start");

        // Desk A loads the row; desk B changes it; desk A then writes its own change.
        QString table, key, textColumn, aText;
        qint32 id = 0;
        if (record == "user") {
            table = "User Details", key = "lngUserID", textColumn = "strLastName", id = user;
            a.usrEdit.loadUser(id);
            {
                DeskScope onB(*b);
                b->usrEdit.loadUser(id);
                b->usrEdit.strLastName = "B";
                b->usrEdit.strFirstName = "Bea";
                b->usrEdit.editUser(id);
            }
            a.usrEdit.strLastName = aText = "A";
            a.usrEdit.editUser(id);
            // Desk b changed the first name to "Bea", and desk a's edit put "Ann" back from its
            // loaded copy.
            QCOMPARE(column(office, table, "strFirstName", key, id).toString(),
                     QStringLiteral("Ann"));
        } else if (record == "project") {
            table = "Project Details", key = "lngProjectID", textColumn = "strProjectName",
            id = project;
            a.prjEdit.loadProject(id);
            {
                DeskScope onB(*b);
                b->prjEdit.loadProject(id);
                b->prjEdit.strProjectName = "B";
                b->prjEdit.strCustomer = "Bee Ltd";
                b->prjEdit.editProject(id);
            }
            a.prjEdit.strProjectName = aText = "A";
            a.prjEdit.editProject(id);
            // The customer returns from "Bee Ltd" to "Acme" for the same reason.
            QCOMPARE(column(office, table, "strCustomer", key, id).toString(),
                     QStringLiteral("Acme"));
        } else {
            table = "Times", key = "lngID", textColumn = "memDescription", id = time;
            a.timEdit.loadTime(id);
            {
                DeskScope onB(*b);
                b->timEdit.loadTime(id);
                b->timEdit.strDescription = "B";
                b->timEdit.dblHours = 9;
                b->timEdit.editTime(id);
            }
            a.timEdit.strDescription = aText = "A";
            a.timEdit.editTime(id);
            // Desk b's 9 hours are replaced by the 1 hour desk a loaded.
            QCOMPARE(column(office, table, "dblHours", key, id).toDouble(), 1.0);
        }
        // The column desk a changed holds its value, "A".
        QCOMPARE(column(office, table, textColumn, key, id).toString(), aText);
    }

    // ---- cascade deletes -------------------------------------------------------------------

    void cascadeDeletesTouchOnlyTheirProjectOrUser_data()
    {
        QTest::addColumn<bool>("byProject");
        QTest::newRow("deleteProjectTimes") << true;
        QTest::newRow("deleteUserTimes") << false;
    }
    void cascadeDeletesTouchOnlyTheirProjectOrUser()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, byProject);
        TestOffice office;
        office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 1);
        const qint32 p1 = office.insertProject("P1", "One");
        const qint32 p2 = office.insertProject("P2", "Two");
        const qint32 empty = office.insertProject("P3", "Three");
        // Each combination of user and project, open and invoiced, on two days.
        for (qint32 user : {ann, bob})
            for (qint32 project : {p1, p2})
                for (bool invoiced : {false, true})
                    for (const QDate& day : {QDate(2026, 3, 2), QDate(2025, 12, 31)})
                        office.insertTime(project, user, day, 1.25, invoiced);
        // 2 users × 2 projects × 2 invoiced states × 2 days = 16 entries, 8 for each user and 8
        // for each project.
        QCOMPARE(count(office, "\"Times\""), 16);

        // A project or user without entries: nothing happens.
        if (byProject)
            timesheetCode::deleteProjectTimes(empty);
        else
            timesheetCode::deleteUserTimes(bob + 100);
        QCOMPARE(count(office, "\"Times\""), 16);

        const QString column = byProject ? "lngProjectID" : "lngUserID";
        const qint32 gone = byProject ? p1 : ann;
        // Removes all 8 entries of P1 or of Ann, open and invoiced, whatever the date.
        if (byProject)
            timesheetCode::deleteProjectTimes(gone);
        else
            timesheetCode::deleteUserTimes(gone);
        QCOMPARE(count(office, QStringLiteral("\"Times\" WHERE \"%1\" = ?").arg(column), {gone}),
                 0);
        QCOMPARE(count(office, "\"Times\""), 8);
        // Everything of the other project or user is still there, open and invoiced.
        QCOMPARE(
            count(office,
                  QStringLiteral("\"Times\" WHERE \"%1\" <> ? AND \"blnInvoiced\" = ?").arg(column),
                  {gone, true}),
            4);
        // The cascade deletes remove times only: all 3 projects and both users remain.
        QCOMPARE(count(office, "\"Project Details\""), 3);
        QCOMPARE(count(office, "\"User Details\""), 2);
    }
};

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
