// The login registry and the executor's login check, with desks sharing one database.

#include "records/clsUser.h"
#include "security/securityCode.h"
#include "store/commands.h"
#include "tests/support/fixture.h"

using testing::TestOffice;

namespace {

const QString LostLogin = QStringLiteral("You dont seem to be logged in any more.  Please log in "
                                         "again.\nTallyroll Lite will now exit");

int logins(TestOffice& office, qint32 user)
{
    return office.scalar("SELECT count(*) FROM \"Users Logged In\" WHERE \"lngUserID\" = ?", {user})
        .toInt();
}

int logins(TestOffice& office)
{
    return office.scalar("SELECT count(*) FROM \"Users Logged In\"").toInt();
}

// Any query through the executor.
void query(ProgramState& desk)
{
    globalCode::getRecordset(desk.commands.cmdUsersByName).close();
}

} // namespace

class TestLogins : public QObject
{
    Q_OBJECT

    // A test that ends the program by mistake fails instead of ending the run.
    testing::EndRecorder m_ends;

private slots:
    void rowsAreAddedFoundAndRemoved()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        testing::ErrorRecorder errors;

        QVERIFY(!securityCode::userLoggedIn(7));
        QVERIFY(!securityCode::stillLoggedIn(7));
        securityCode::addLoggedInUser(7);
        QCOMPARE(logins(office, 7), 1);
        QVERIFY(securityCode::userLoggedIn(7));
        QVERIFY(securityCode::stillLoggedIn(7));
        QVERIFY(!securityCode::userLoggedIn(8));

        // Two rows of one user: one removal takes one of them.
        securityCode::addLoggedInUser(7);
        securityCode::addLoggedInUser(8);
        securityCode::removeLoggedInUser(7);
        QCOMPARE(logins(office, 7), 1);
        QVERIFY(securityCode::userLoggedIn(7));
        securityCode::removeLoggedInUser(7);
        QCOMPARE(logins(office, 7), 0);
        QVERIFY(!securityCode::stillLoggedIn(7));
        securityCode::removeLoggedInUser(7); // none left: nothing happens
        QCOMPARE(logins(office, 8), 1);
        QVERIFY(errors.reports.isEmpty());
    }

    void clearingRemovesEveryRow()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        securityCode::usersLoggedIn(); // an empty table
        QCOMPARE(logins(office), 0);
        for (qint32 user : {3, 4, 4, 9})
            office.insertLogin(user);
        securityCode::usersLoggedIn();
        QCOMPARE(logins(office), 0);
    }

    void nobodyLoggedInMeansNoCheck()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        office.insertUser("Ann", "Smith", "AS", 1);
        QCOMPARE(desk.usrCurrent.lngUserID, 0);
        query(desk);
        QCOMPARE(ends.ends, 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Desk B clears the logins; desk A's next query tells A's user and ends A. B, logged in too,
    // finishes its clearing and ends at its own next query.
    void aDeskWhoseLoginWentEnds()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& a = office.desk();
        auto b = office.newDesk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 4);
        securityCode::addLoggedInUser(ann);
        a.usrCurrent.loadUser(ann);
        {
            DeskScope onB(*b);
            securityCode::addLoggedInUser(bob);
            b->usrCurrent.loadUser(bob);
        }
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        query(a); // still there
        QCOMPARE(ends.ends, 0);

        {
            DeskScope onB(*b);
            securityCode::usersLoggedIn();
            QCOMPARE(ends.ends, 0);
        }
        QCOMPARE(logins(office), 0);

        QVERIFY_THROWS_EXCEPTION(ProgramEnded, query(a));
        QCOMPARE(ends.ends, 1);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, LostLogin);
        QCOMPARE(boxes.shown[0].buttons, platform::Buttons::Ok);
        QCOMPARE(boxes.shown[0].icon, platform::Icon::None);
        QCOMPARE(boxes.shown[0].title, QStringLiteral("TallyrollLite"));
        QVERIFY(!a.blnExecuting);

        {
            DeskScope onB(*b);
            QVERIFY_THROWS_EXCEPTION(ProgramEnded, query(*b));
        }
        QCOMPARE(ends.ends, 2);
        // Removing a login on a desk whose row has gone ends before anything is removed.
        office.insertLogin(bob);
        office.insertLogin(77);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, securityCode::removeLoggedInUser(77));
        QCOMPARE(logins(office, 77), 1);
    }

    // A PostgreSQL server that restarts closes every desk's connection. The next query opens it
    // again before the login check, so the desk goes on logged in; SQLite has no server to lose.
    void aConnectionTheServerClosedIsOpenedAgain()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        securityCode::addLoggedInUser(ann);
        desk.usrCurrent.loadUser(ann);
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        testing::ErrorRecorder errors;
        if (desk.cnnMain.engine() == Engine::SQLite) {
            QVERIFY(!desk.cnnMain.closedByServer());
            return;
        }

        // The server ends the desk's session, as a restart does, and its end reaches the desk.
        Command pid = globalCode::oneOffCommand(QStringLiteral("SELECT pg_backend_pid() AS pid"));
        const qint64 backend = globalCode::getRecordset(pid).value(0).toLongLong();
        QVERIFY(office.scalar("SELECT pg_terminate_backend(?)", {backend}).toBool());
        QTRY_VERIFY_WITH_TIMEOUT(
            office.scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = ?", {backend})
                    .toInt() == 0,
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(desk.cnnMain.closedByServer(), 10000);
        const quint64 generation = desk.cnnMain.generation();

        query(desk);
        QCOMPARE(ends.ends, 0);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(errors.reports.isEmpty());
        QVERIFY(desk.cnnMain.generation() > generation);
        QVERIFY(!desk.cnnMain.closedByServer());
        QCOMPARE(logins(office, ann), 1);
        // The prepared commands work on the new session too.
        desk.commands.cmdUserByID.setParameter(0, ann);
        QCOMPARE(globalCode::getRecordset(desk.commands.cmdUserByID).recordCount(), 1);
    }

    void aFailingCheckEndsTheProgramToo()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        office.insertLogin(ann);
        desk.usrCurrent.loadUser(ann);
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        testing::ErrorRecorder errors;
        desk.cnnMain.close();
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, query(desk));
        QCOMPARE(errors.places(), QStringList{"securityCode.stillLoggedIn"});
        QCOMPARE(boxes.texts(), QStringList{LostLogin});

        // userLoggedIn reports its own failure and answers False.
        QVERIFY(!securityCode::userLoggedIn(ann));
        QCOMPARE(errors.places().last(), QStringLiteral("securityCode.userLoggedIn"));
    }

    void aFailedQueryStillLeavesTheNextOneChecked()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        office.insertLogin(ann);
        desk.usrCurrent.loadUser(ann);
        testing::EndRecorder ends;
        testing::MessageRecorder boxes;
        Command broken = globalCode::oneOffCommand("SELECT * FROM \"No Such Table\"");
        QVERIFY_THROWS_EXCEPTION(Failure, globalCode::getRecordset(broken));
        QVERIFY(!desk.blnExecuting);
        office.execute("DELETE FROM \"Users Logged In\"");
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, query(desk));
        QCOMPARE(ends.ends, 1);
    }

    // The check runs cmdLoggedInUser inside the executor call it guards: removing another
    // user's row while logged in removes that row, not the desk's own.
    void theCheckLeavesTheCallersParametersAlone()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 ann = office.insertUser("Ann", "Smith", "AS", 1);
        const qint32 bob = office.insertUser("Bob", "Jones", "BJ", 1);
        office.insertLogin(ann);
        office.insertLogin(bob);
        desk.usrCurrent.loadUser(ann);
        testing::EndRecorder ends;
        securityCode::removeLoggedInUser(bob);
        QCOMPARE(logins(office, bob), 0);
        QCOMPARE(logins(office, ann), 1);
        QVERIFY(securityCode::stillLoggedIn(ann));
        QCOMPARE(ends.ends, 0);
    }
};

QTEST_GUILESS_MAIN(TestLogins)
#include "test_logins.moc"
