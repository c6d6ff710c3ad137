// Deleting a project or a user with all their time entries in one transaction: both go or
// neither does, whatever fails on the way.

#include "records/cascadeDeletes.h"
#include "records/program_state.h"
#include "security/securityCode.h"
#include "tests/support/fixture.h"

using testing::TestOffice;

class TestCascadeDeletes : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    qint32 m_ann = 0;
    qint32 m_bob = 0;
    qint32 m_p1 = 0;
    qint32 m_p2 = 0;

    int count(const QString& where, const QVariantList& values = {})
    {
        return m_office->scalar("SELECT count(*) FROM " + where, values).toInt();
    }

    // Runs the delete of the row: a project (byProject) or a user.
    void remove(bool byProject, qint32 id)
    {
        if (byProject)
            timesheetCode::deleteProjectAndTimes(id);
        else
            timesheetCode::deleteUserAndTimes(id);
    }

    // A trigger that makes the database refuse to delete from a table, when the condition holds
    // for the row, or takes it away again.
    void refuseDeletes(const QString& table, const QString& condition, bool refuse)
    {
        const bool pg = testing::onPostgreSQL();
        if (!refuse) {
            m_office->execute(pg ? "DROP TRIGGER \"Refuse\" ON \"" + table + "\""
                                 : QStringLiteral("DROP TRIGGER \"Refuse\""));
            return;
        }
        if (pg) {
            m_office->execute("CREATE OR REPLACE FUNCTION refuse_delete() RETURNS trigger "
                              "LANGUAGE plpgsql AS $$BEGIN IF " +
                              condition +
                              " THEN RAISE EXCEPTION 'refused'; END IF; RETURN OLD; END$$");
            m_office->execute("CREATE TRIGGER \"Refuse\" BEFORE DELETE ON \"" + table +
                              "\" FOR EACH ROW EXECUTE FUNCTION refuse_delete()");
        } else {
            m_office->execute("CREATE TRIGGER \"Refuse\" BEFORE DELETE ON \"" + table + "\" WHEN " +
                              condition + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }

private slots:
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        if (!testing::engineAvailable())
            return;
        m_office->desk();
        m_ann = m_office->insertUser("Ann", "Smith", "AS", 1);
        m_bob = m_office->insertUser("Bob", "Jones", "BJ", 1);
        m_p1 = m_office->insertProject("P1", "One");
        m_p2 = m_office->insertProject("P2", "Two");
        // Each user on each project, open and invoiced: eight entries.
        for (qint32 user : {m_ann, m_bob})
            for (qint32 project : {m_p1, m_p2})
                for (bool invoiced : {false, true})
                    m_office->insertTime(project, user, QDate(2026, 3, 2), 1.5, invoiced);
    }

    void cleanup() { m_office.reset(); }

    void deletesTheRowAndAllItsTimes_data()
    {
        QTest::addColumn<bool>("byProject");
        QTest::newRow("project") << true;
        QTest::newRow("user") << false;
    }
    void deletesTheRowAndAllItsTimes()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, byProject);
        const qint32 gone = byProject ? m_p1 : m_ann;
        remove(byProject, gone);
        const QString column = byProject ? "lngProjectID" : "lngUserID";
        QCOMPARE(count(QStringLiteral("\"Times\" WHERE \"%1\" = ?").arg(column), {gone}), 0);
        QCOMPARE(count("\"Times\""), 4); // the other's, open and invoiced
        QCOMPARE(count("\"Project Details\""), byProject ? 1 : 2);
        QCOMPARE(count("\"User Details\""), byProject ? 2 : 1);
        // Nothing is left half open: another connection writes at once.
        m_office->execute("UPDATE \"Times\" SET \"dblHours\" = 2");
        QCOMPARE(count("\"Times\" WHERE \"dblHours\" = 2"), 4);
    }

    // A failure anywhere in the delete (an entry refused halfway, or the row itself) leaves
    // the row and every one of its entries; the failure reaches the caller, and the same
    // delete goes through once the database lets it.
    void aFailureLeavesEverything_data()
    {
        QTest::addColumn<bool>("byProject");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::newRow("project refused") << true << "Project Details"
                                         << "1 = 1";
        QTest::newRow("project: its last entry refused")
            << true << "Times"
            << "OLD.\"blnInvoiced\" = TRUE AND OLD.\"lngUserID\" = %bob";
        QTest::newRow("user refused") << false << "User Details"
                                      << "1 = 1";
        QTest::newRow("user: an entry refused")
            << false << "Times"
            << "OLD.\"lngProjectID\" = %p2 AND OLD.\"blnInvoiced\" = TRUE";
    }
    void aFailureLeavesEverything()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, byProject);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        condition.replace("%bob", QString::number(m_bob)).replace("%p2", QString::number(m_p2));
        const qint32 id = byProject ? m_p1 : m_ann;
        // The entry added last at this desk belongs to the row: after the failure it is still
        // known as this desk's own.
        ProgramState& desk = state();
        desk.lastAddedTime = {
            m_office
                ->scalar("SELECT max(\"lngID\") FROM \"Times\" WHERE \"lngProjectID\" = ? "
                         "AND \"lngUserID\" = ?",
                         {m_p1, m_ann})
                .toInt(),
            desk.cnnMain.generation()};
        const ProgramState::AddedRow before = desk.lastAddedTime;
        refuseDeletes(table, condition, true);
        bool failed = false;
        try {
            remove(byProject, id);
        } catch (const Failure& f) {
            failed = true;
            QVERIFY2(f.description().contains("refused"), qPrintable(f.description()));
        }
        QVERIFY(failed);
        QCOMPARE(count("\"Times\""), 8);
        QCOMPARE(count("\"Project Details\""), 2);
        QCOMPARE(count("\"User Details\""), 2);
        QCOMPARE(desk.lastAddedTime.id, before.id);
        QVERIFY(!desk.blnExecuting);

        refuseDeletes(table, condition, false);
        remove(byProject, id);
        QCOMPARE(count("\"Times\""), 4);
        QCOMPARE(count(byProject ? "\"Project Details\"" : "\"User Details\""), 1);
        QCOMPARE(desk.lastAddedTime.id, 0);
    }

    // A row with no entries, and entries whose row is gone already, are deleted all the same.
    void missingPartsAreNoFailure()
    {
        TR_REQUIRE_ENGINE();
        const qint32 empty = m_office->insertProject("P3", "Three");
        timesheetCode::deleteProjectAndTimes(empty);
        QCOMPARE(count("\"Project Details\""), 2);
        m_office->execute("DELETE FROM \"User Details\" WHERE \"lngUserID\" = ?", {m_bob});
        timesheetCode::deleteUserAndTimes(m_bob);
        QCOMPARE(count("\"Times\" WHERE \"lngUserID\" = ?", {m_bob}), 0);
        QCOMPARE(count("\"Times\""), 4);
    }

    // A desk whose login was cleared elsewhere deletes nothing: the program ends first.
    void aDeskLoggedOutDeletesNothing()
    {
        TR_REQUIRE_ENGINE();
        ProgramState& desk = state();
        securityCode::wireProgramState(desk);
        desk.usrCurrent.loadUser(m_ann);
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        bool ended = false;
        try {
            timesheetCode::deleteProjectAndTimes(m_p1);
        } catch (const ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(ends.ends, 1);
        QCOMPARE(count("\"Times\""), 8);
        QCOMPARE(count("\"Project Details\""), 2);
        QVERIFY(!desk.blnExecuting);
    }
};

QTEST_GUILESS_MAIN(TestCascadeDeletes)
#include "test_cascadeDeletes.moc"
