#include "store/commands.h"
#include "tests/support/fixture.h"

using testing::TestOffice;

namespace {

// The values of one column over every row of a record set, in order.
QVariantList column(Recordset rs, const QString& name)
{
    QVariantList values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values << rs.value(name);
    return values;
}

QVariantList ids(std::initializer_list<qint32> list)
{
    QVariantList v;
    for (qint32 i : list)
        v << i;
    return v;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

    // A small office: three users, three projects (one on another customer), entries over two
    // months, some invoiced, one whose project is gone.
    struct Office
    {
        TestOffice db;
        qint32 ann, bob, cy, bridge, tunnel, internal;
        qint32 t1, t2, t3, t4, t5, t6, orphan;
        Office()
        {
            ann = db.insertUser("Ann", "Smith", "AS", 1);
            bob = db.insertUser("Bob", "adams", "BA", 2);
            cy = db.insertUser("Cy", "Jones", "CJ", 3);
            bridge = db.insertProject("P-200", "Bridge", "Acme", bob, QDate(2026, 3, 1));
            tunnel = db.insertProject("P-100", "Tunnel", "Acme", bob, QDate(2026, 1, 1));
            internal = db.insertProject("P-300", "Admin", "", cy, QDate(2026, 2, 1));
            t1 = db.insertTime(bridge, ann, QDate(2026, 4, 1), 2.5);
            t2 = db.insertTime(bridge, ann, QDate(2026, 4, 1), 1.25);
            t3 = db.insertTime(tunnel, ann, QDate(2026, 4, 30), 3);
            t4 = db.insertTime(bridge, bob, QDate(2026, 4, 15), 4, true);
            t5 = db.insertTime(internal, cy, QDate(2026, 5, 1), 0.5);
            t6 = db.insertTime(bridge, ann, QDate(2026, 3, 31), 6);
            orphan = db.insertTime(999, ann, QDate(2026, 4, 2), 8);
        }
    };

private slots:
    void tablesInOrder()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        QCOMPARE(column(globalCode::getRecordset(c.cmdProjectsByDate), "lngProjectID"),
                 ids({o.tunnel, o.internal, o.bridge}));
        QCOMPARE(column(globalCode::getRecordset(c.cmdProjectsByID), "lngProjectID"),
                 ids({o.bridge, o.tunnel, o.internal}));
        // Last names in alphabetical order, whatever their letter case.
        QCOMPARE(column(globalCode::getRecordset(c.cmdUsersByName), "lngUserID"),
                 ids({o.bob, o.cy, o.ann}));
    }

    void rowsById()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        c.cmdProjectByID.setParameter(0, o.tunnel);
        QCOMPARE(column(globalCode::getRecordset(c.cmdProjectByID), "strProjectName"),
                 QVariantList{"Tunnel"});
        c.cmdUserByID.setParameter(0, o.cy);
        QCOMPARE(column(globalCode::getRecordset(c.cmdUserByID), "strAbbreviation"),
                 QVariantList{"CJ"});
        c.cmdTimeByID.setParameter(0, o.t3);
        QCOMPARE(column(globalCode::getRecordset(c.cmdTimeByID), "dblHours"), QVariantList{3.0});
        for (Command* cmd : {&c.cmdProjectByID, &c.cmdUserByID, &c.cmdTimeByID}) {
            cmd->setParameter(0, 12345);
            QVERIFY(globalCode::getRecordset(*cmd).eof());
        }
    }

    void uninvoicedTimesOfARange()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        c.cmdUninvoicedTimes.setParameter(0, QDate(2026, 4, 1));
        c.cmdUninvoicedTimes.setParameter(1, QDate(2026, 4, 30));
        // First and last day included, invoiced entries left out; orphans are still times.
        QCOMPARE(column(globalCode::getRecordset(c.cmdUninvoicedTimes), "lngID"),
                 ids({o.t1, o.t2, o.t3, o.orphan}));
    }

    void invoicingReportSumsPerCustomerProjectAndUser()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        c.cmdInvoicingReport.setParameter(0, QDate(2026, 4, 1));
        c.cmdInvoicingReport.setParameter(1, QDate(2026, 5, 1));
        Recordset rs = globalCode::getRecordset(c.cmdInvoicingReport);
        QCOMPARE(rs.fieldCount(), 8);
        const QStringList expected{"strCustomer",      "lngProjectID", "strProjectName",
                                   "strProjectNumber", "lngUserID",    "strFirstName",
                                   "strLastName",      "SumOfdblHours"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rs.fieldName(i), expected.at(i));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(rs.value("strCustomer").toString(),
                             rs.value("strProjectNumber").toString(),
                             rs.value("strFirstName").toString())
                        .arg(rs.value("SumOfdblHours").toDouble());
        rows.sort();
        // Orphan entries, invoiced entries and days outside the range are not reported.
        QCOMPARE(rows, (QStringList{"Acme|P-100|Ann|3", "Acme|P-200|Ann|3.75", "|P-300|Cy|0.5"}));
    }

    void detailedReportInDayUserCustomerProjectOrder()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        o.db.insertTime(o.tunnel, o.bob, QDate(2026, 4, 1), 1);
        c.cmdDetailedReport.setParameter(0, QDate(2026, 3, 31));
        c.cmdDetailedReport.setParameter(1, QDate(2026, 4, 30));
        Recordset rs = globalCode::getRecordset(c.cmdDetailedReport);
        QCOMPARE(rs.fieldName(0), QStringLiteral("datDate"));
        QCOMPARE(rs.fieldName(9), QStringLiteral("dblHours"));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext())
            rows << rs.value("datDate").toDate().toString(Qt::ISODate) + ' ' +
                        rs.value("strFirstName").toString() + ' ' +
                        rs.value("strProjectNumber").toString();
        QCOMPARE(rows, (QStringList{"2026-03-31 Ann P-200", "2026-04-01 Ann P-200",
                                    "2026-04-01 Ann P-200", "2026-04-01 Bob P-100",
                                    "2026-04-30 Ann P-100"}));
    }

    void timesByProjectUserDay()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        c.cmdTimesByProjectUser.setParameter(0, o.bridge);
        c.cmdTimesByProjectUser.setParameter(1, o.ann);
        QCOMPARE(column(globalCode::getRecordset(c.cmdTimesByProjectUser), "lngID"),
                 ids({o.t6, o.t1, o.t2}));
        c.cmdTimesByUserDate.setParameter(0, o.ann);
        c.cmdTimesByUserDate.setParameter(1, QDate(2026, 4, 1));
        QCOMPARE(column(globalCode::getRecordset(c.cmdTimesByUserDate), "lngID"),
                 ids({o.t1, o.t2}));
        c.cmdTimesByUser.setParameter(0, o.bob);
        QCOMPARE(column(globalCode::getRecordset(c.cmdTimesByUser), "lngID"), ids({o.t4}));
        c.cmdTimesByProject.setParameter(0, o.internal);
        QCOMPARE(column(globalCode::getRecordset(c.cmdTimesByProject), "lngID"), ids({o.t5}));
    }

    void loggedInRows()
    {
        TR_REQUIRE_ENGINE();
        Office o;
        Commands& c = o.db.desk().commands;
        o.db.insertLogin(o.ann);
        o.db.insertLogin(o.cy);
        QCOMPARE(globalCode::getRecordset(c.cmdLoggedInUsers).recordCount(), 2);
        c.cmdLoggedInUser.setParameter(0, o.cy);
        QCOMPARE(column(globalCode::getRecordset(c.cmdLoggedInUser), "lngUserID"), ids({o.cy}));
        c.cmdLoggedInUser.setParameter(0, o.bob);
        QVERIFY(globalCode::getRecordset(c.cmdLoggedInUser).eof());
    }

    void executorChecksTheLoginOncePerQuery()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        testing::MessageRecorder boxes;
        testing::EndRecorder ends;
        int checks = 0;
        bool loggedIn = true;
        // As start-up wires it: only a logged-in user is checked.
        desk.loginCheck = [&] {
            const qint32 user = desk.usrCurrent.lngUserID;
            if (user <= 0)
                return true;
            ++checks;
            // The check's own query runs through the executor without checking again.
            desk.commands.cmdLoggedInUser.setParameter(0, user);
            globalCode::getRecordset(desk.commands.cmdLoggedInUser);
            return loggedIn;
        };

        globalCode::getRecordset(desk.commands.cmdUsersByName);
        QCOMPARE(checks, 0); // nobody logged in

        desk.usrCurrent.lngUserID = 4;
        globalCode::getRecordset(desk.commands.cmdUsersByName);
        globalCode::getRecordset(desk.commands.cmdUsersByName);
        QCOMPARE(checks, 2);

        // A failing query raises its error, and the next query still checks.
        Command broken = globalCode::oneOffCommand("SELECT * FROM \"No Such Table\"");
        QVERIFY_THROWS_EXCEPTION(Failure, globalCode::getRecordset(broken));
        QVERIFY(!desk.blnExecuting);
        QCOMPARE(checks, 3);

        loggedIn = false;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded,
                                 globalCode::getRecordset(desk.commands.cmdUsersByName));
        QCOMPARE(ends.ends, 1);
        QCOMPARE(boxes.texts(),
                 QStringList{"You dont seem to be logged in any more.  Please log in "
                             "again.\nTallyroll Lite will now exit"});
        QCOMPARE(boxes.shown.first().title, QStringLiteral("TallyrollLite"));
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
