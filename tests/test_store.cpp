#include "settings/iniCode.h"
#include "store/commands.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QTcpServer>
#include <QTemporaryDir>

using testing::TestOffice;

class TestStore : public QObject
{
    Q_OBJECT

    static Failure openFailure(const QString& location)
    {
        Connection c;
        try {
            c.open(location);
        } catch (const Failure& f) {
            if (c.isOpen())
                qFatal("connection left open after a failed open");
            return f;
        }
        return Failure(0, QStringLiteral("opened"));
    }

    // The text of the Failure an action raises; empty when it raises none.
    template <typename Action> static QString failureOf(Action&& action)
    {
        try {
            action();
        } catch (const Failure& f) {
            return f.description();
        }
        return QString();
    }

    // The one Times row of a small fixture, read on a desk.
    static Recordset readTime(Command& byId, qint32 id)
    {
        byId.setParameter(0, id);
        return globalCode::getRecordset(byId);
    }

private slots:
    void badSQLiteLocationsAreErrorsAndCreateNothing()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("nowhere.mdb");
        Failure f = openFailure(missing);
        QCOMPARE(f.number(), long(Failure::FileNotFound));
        QVERIFY(f.description().contains(missing));
        QVERIFY(!QFile::exists(missing));

        const QString text = dir.filePath("notes.mdb");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        f = openFailure(text);
        QVERIFY2(f.description().contains("not a database"), qPrintable(f.description()));

        // An SQLite database that is not one of ours.
        const QString foreign = dir.filePath("foreign.mdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QSqlQuery(db).exec("CREATE TABLE pets (name TEXT)");
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        f = openFailure(foreign);
        QVERIFY2(f.description().contains("is not a Tallyroll Lite database"),
                 qPrintable(f.description()));

        QVERIFY(openFailure(dir.path()).description().contains("is not a database file"));
    }

    // An SQLite file in write-ahead-log mode that is not one of ours is refused without a
    // change: not a byte of it, and no file left beside it.
    void foreignWalFilesAreLeftUntouched_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("none of the tables") << QStringList{"CREATE TABLE pets (name TEXT)"};
        QTest::newRow("three of the four tables")
            << QStringList{"CREATE TABLE \"Project Details\" (\"lngProjectID\" INTEGER)",
                           "CREATE TABLE \"User Details\" (\"lngUserID\" INTEGER)",
                           "CREATE TABLE \"Times\" (\"lngID\" INTEGER)"};
    }
    void foreignWalFilesAreLeftUntouched()
    {
        QFETCH(QStringList, tables);
        QTemporaryDir dir;
        const QString foreign = dir.filePath("foreign.mdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA journal_mode=WAL"));
            QCOMPARE(q.next() ? q.value(0).toString() : QString(), QStringLiteral("wal"));
            for (const QString& sql : tables)
                QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        const auto contents = [&] {
            QFile file(foreign);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = contents();
        QCOMPARE(before.at(18), char(2)); // the file's own mark of write-ahead logging
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);

        const Failure f = openFailure(foreign);
        QCOMPARE(f.number(), long(Failure::NotADatabase));
        QVERIFY2(f.description().contains("is not a Tallyroll Lite database"),
                 qPrintable(f.description()));
        QVERIFY(contents() == before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    }

    // A column the program needs that a table lacks is found when the database is opened, not
    // at the first query that reads it, and the message names it.
    void missingColumnsAreNamedAtOpen_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("project budget") << "Project Details"
                                        << "curBudgetTravel";
        QTest::newRow("user security level") << "User Details"
                                             << "bytSecurityLevel";
        QTest::newRow("time entry day") << "Times"
                                        << "datDate";
        QTest::newRow("logged-in user") << "Users Logged In"
                                        << "lngUserID";
    }
    void missingColumnsAreNamedAtOpen()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestOffice office;
        office.execute(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                           .arg(quoteName(table), quoteName(column), quoteName(column + "Old")));
        const Failure f = openFailure(office.location());
        QCOMPARE(f.number(), long(Failure::NotADatabase));
        QVERIFY2(f.description().contains(
                     QStringLiteral("table \"%1\" has no column \"%2\"").arg(table, column)),
                 qPrintable(f.description()));
    }

    void badPostgreSQLLocationsAreErrors()
    {
        // A password never belongs in the location.
        Failure f = openFailure("postgresql://ann:secret@127.0.0.1:5432/office");
        QCOMPARE(f.number(), long(Failure::InvalidLocation));
        QVERIFY(!f.description().contains("secret"));

        // A server that is not there: a port nobody listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        f = openFailure(QStringLiteral("postgresql://postgres@127.0.0.1:%1/office").arg(port));
        QCOMPARE(f.number(), long(Failure::DatabaseError));
        QVERIFY2(f.description().contains("Cannot connect"), qPrintable(f.description()));
    }

    // An invalid PostgreSQL location is refused with the location and what is wrong with it.
    void invalidPostgreSQLLocationsSayWhatIsWrong_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("a space") << "postgresql://ann@db server:5432/office"
                                 << "a space";
        QTest::newRow("port too large") << "postgresql://ann@db.example:99999/office"
                                        << "port 99999 is not between 1 and 65535";
        QTest::newRow("port zero") << "postgresql://ann@db.example:0/office"
                                   << "port 0 is not between 1 and 65535";
        QTest::newRow("port not a number") << "postgresql://ann@db.example:54x/office"
                                           << "port \"54x\" is not a number";
        QTest::newRow("empty port") << "postgresql://ann@db.example:/office"
                                    << "port is empty";
        QTest::newRow("no database name") << "postgresql://ann@db.example:5432"
                                          << "no database";
        QTest::newRow("empty database name") << "postgresql://ann@db.example:5432/"
                                             << "no database";
        QTest::newRow("no server") << "postgresql://ann@:5432/office"
                                   << "no server";
        QTest::newRow("no server at all") << "postgresql:///office"
                                          << "no server";
        QTest::newRow("server name with a wrong character") << "postgresql://ann@db$erver/office"
                                                            << "server name \"db$erver\"";
        QTest::newRow("a path under the database") << "postgresql://ann@db.example/office/2026"
                                                   << "\"office/2026\"";
        QTest::newRow("options") << "postgresql://ann@db.example/office?sslmode=require"
                                 << "options after \"?\"";
        QTest::newRow("a broken escape") << "postgresql://ann@db.example/off%4"
                                         << "\"%\"";
        QTest::newRow("one slash") << "postgresql:/ann@db.example/office"
                                   << "postgresql://";
    }
    void invalidPostgreSQLLocationsSayWhatIsWrong()
    {
        QFETCH(QString, location);
        QFETCH(QString, wrong);
        try {
            Location::parse(location);
            QFAIL("the location was taken");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), long(Failure::InvalidLocation));
            QVERIFY2(f.description().contains(QStringLiteral("\"%1\"").arg(location)),
                     qPrintable(f.description()));
            QVERIFY2(f.description().contains(wrong), qPrintable(f.description()));
        }
    }

    void validPostgreSQLLocationsAreRead_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("everything") << "postgresql://ann@db.example:5433/office"
                                    << "ann"
                                    << "db.example" << 5433 << "office";
        QTest::newRow("no user, no port") << "postgres://127.0.0.1/office"
                                          << ""
                                          << "127.0.0.1" << 5432 << "office";
        QTest::newRow("IPv6 server") << "POSTGRESQL://ann@[::1]:6000/office"
                                     << "ann"
                                     << "::1" << 6000 << "office";
        QTest::newRow("escaped names") << "postgresql://ann%40home@db-1.example/my%20office"
                                       << "ann@home"
                                       << "db-1.example" << 5432 << "my office";
        QTest::newRow("blanks around") << "  postgresql://ann@db.example/office  "
                                       << "ann"
                                       << "db.example" << 5432 << "office";
        // Written out again, these once named another server or database.
        QTest::newRow("numeric server name") << "postgresql://4/office"
                                             << ""
                                             << "4" << 5432 << "office";
        QTest::newRow("escaped percent sign") << "postgresql://ann@db/a%2541"
                                              << "ann"
                                              << "db" << 5432 << "a%41";
    }
    void validPostgreSQLLocationsAreRead()
    {
        QFETCH(QString, location);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        Location loc;
        const QString failure = failureOf([&] { loc = Location::parse(location); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(loc.engine, Engine::PostgreSQL);
        QCOMPARE(loc.user, user);
        QCOMPARE(loc.host, host);
        QCOMPARE(loc.port, port);
        QCOMPARE(loc.database, database);
        // Written out (as messages name it) it reads as the same location.
        QCOMPARE(failureOf([&] { loc = Location::parse(loc.toString()); }), QString());
        QCOMPARE(loc.user, user);
        QCOMPARE(loc.host, host);
        QCOMPARE(loc.port, port);
        QCOMPARE(loc.database, database);
    }

    void valuesComeBackAsWritten()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 user = office.insertUser("Zoë", "Ørsted", "ZØ", 2);
        Command insert = globalCode::oneOffCommand("SELECT * FROM \"Project Details\" WHERE 1 = 0",
                                                   "Project Details", "lngProjectID");
        Recordset rs = globalCode::getRecordset(insert);
        QVERIFY(rs.eof());
        rs.addNew();
        rs.setValue("strProjectNumber", "P-1");
        rs.setValue("strProjectName", "Bridge \"North\"; DROP TABLE x");
        rs.setValue("datCreated", QDate(1899, 12, 30));
        rs.setValue("datClosed", QDate(1900, 1, 1));
        rs.setValue("lngManagerID", user);
        rs.setValue("curBudgetLabour", qint64(922337203685477LL) * 10000 + 5807);
        rs.update();
        const qint32 project = rs.value("lngProjectID").toInt();
        QVERIFY(project > 0);
        QCOMPARE(rs.lastInsertedId(), qint64(project));
        rs.close();

        const qint32 time =
            office.insertTime(project, user, QDate(2026, 2, 28), 0.1, true, QString());
        desk.commands.cmdProjectByID.setParameter(0, project);
        Recordset p = globalCode::getRecordset(desk.commands.cmdProjectByID);
        QCOMPARE(p.value("strProjectName").toString(),
                 QStringLiteral("Bridge \"North\"; DROP TABLE x"));
        QCOMPARE(p.value("datCreated").toDate(), QDate(1899, 12, 30));
        QCOMPARE(p.value("datClosed").toDate(), QDate(1900, 1, 1));
        QCOMPARE(p.value("curBudgetLabour").toLongLong(), qint64(922337203685477LL) * 10000 + 5807);
        QVERIFY(p.value("memProjectDescription").isNull());

        Recordset t = readTime(desk.commands.cmdTimeByID, time);
        QCOMPARE(t.value("dblHours").toDouble(), double(0.1f));
        QCOMPARE(t.value("blnInvoiced").toBool(), true);
        QCOMPARE(t.value("memDescription").toString(), QString());
        // A row read with single-precision hours can be written back: the optimistic check
        // matches the stored values exactly.
        t.setValue("dblHours", double(7.25f));
        t.update();
        QCOMPARE(office.scalar("SELECT \"dblHours\" FROM \"Times\"").toDouble(), 7.25);
    }

    void writeBackRefusesRowsChangedElsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("deleteHere");
        QTest::newRow("changed, then edited here")
            << "UPDATE \"Times\" SET \"memDescription\" = 'theirs'" << false;
        QTest::newRow("deleted, then edited here") << "DELETE FROM \"Times\"" << false;
        QTest::newRow("changed, then deleted here")
            << "UPDATE \"Times\" SET \"dblHours\" = 3" << true;
        QTest::newRow("deleted, then deleted here") << "DELETE FROM \"Times\"" << true;
    }
    void writeBackRefusesRowsChangedElsewhere()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, elsewhere);
        QFETCH(bool, deleteHere);
        TestOffice office;
        ProgramState& desk = office.desk();
        const qint32 id = office.insertTime(1, 1, QDate(2026, 3, 2), 2, false, "mine");
        Recordset rs = readTime(desk.commands.cmdTimeByID, id);

        auto other = office.newDesk();
        {
            DeskScope scope(*other);
            other->cnnMain.execute(elsewhere);
        }
        const QVariant before = office.scalar("SELECT \"memDescription\" FROM \"Times\"");
        try {
            if (deleteHere) {
                rs.deleteCurrent();
            } else {
                rs.setValue("memDescription", "ours");
                rs.update();
            }
            QFAIL("the write-back was not refused");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), long(Failure::RowChanged));
            QVERIFY(f.description().contains("another desk"));
        }
        QCOMPARE(office.scalar("SELECT \"memDescription\" FROM \"Times\""), before);
    }

    // A row another program wrote in a form the record set does not show exactly can be edited
    // and deleted; a change another desk makes to it afterwards is still refused.
    void rowsWrittenByOtherProgramsCanBeSaved_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("postgresqlType"); // the column as the other program made it
        QTest::addColumn<QString>("written");        // on SQLite; on PostgreSQL
        QTest::addColumn<QString>("writtenPostgreSQL");
        QTest::addColumn<QString>("changed"); // the same column, changed by another desk
        QTest::addColumn<QString>("changedPostgreSQL");
        QTest::newRow("date with a time of day") << "datDate"
                                                 << "timestamp"
                                                 << "'2026-03-02 10:30:00'"
                                                 << "'2026-03-02 10:30:00'"
                                                 << "'2026-03-02 11:00:00'"
                                                 << "'2026-03-02 11:00:00'";
        QTest::newRow("date and time with a T") << "datDate"
                                                << "timestamp(3)"
                                                << "'2026-03-02T10:30:00.250'"
                                                << "'2026-03-02 10:30:00.250'"
                                                << "'2026-03-02T10:30:00.500'"
                                                << "'2026-03-02 10:30:00.500'";
        QTest::newRow("text in another encoding") << "memDescription"
                                                  << ""
                                                  << "CAST(x'436166e9' AS TEXT)"
                                                  << ""
                                                  << "CAST(x'436166e8' AS TEXT)"
                                                  << "";
        QTest::newRow("identifier beyond 32 bits") << "lngID"
                                                   << "bigint"
                                                   << "5000000000"
                                                   << "5000000000"
                                                   << "5000000001"
                                                   << "5000000001";
        QTest::newRow("truth value stored as a number")
            << "blnInvoiced"
            << "integer USING CAST(\"blnInvoiced\" AS integer)"
            << "2"
            << "1"
            << "3"
            << "0";
    }
    void rowsWrittenByOtherProgramsCanBeSaved()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, column);
        QFETCH(QString, postgresqlType);
        QFETCH(QString, written);
        QFETCH(QString, writtenPostgreSQL);
        QFETCH(QString, changed);
        QFETCH(QString, changedPostgreSQL);
        const bool pg = testing::onPostgreSQL();
        if (pg && postgresqlType.isEmpty())
            QSKIP("a PostgreSQL database checks the encoding of every text it takes");
        TestOffice office;
        ProgramState& desk = office.desk();
        const QString name = quoteName(column);
        office.insertTime(1, 1, QDate(2026, 3, 2), 2, false, "mine");
        if (pg)
            office.execute(QStringLiteral("ALTER TABLE \"Times\" ALTER COLUMN %1 TYPE %2")
                               .arg(name, postgresqlType));
        office.execute(QStringLiteral("UPDATE \"Times\" SET %1 = %2")
                           .arg(name, pg ? writtenPostgreSQL : written));
        // The value as stored, byte for byte.
        const QString storedSql = pg ? QStringLiteral("SELECT CAST(%1 AS text) FROM \"Times\"")
                                     : QStringLiteral("SELECT hex(%1) FROM \"Times\"");
        const QVariant before = office.scalar(storedSql.arg(name));

        desk.commands.cmdTimesByUser.setParameter(0, 1);
        Recordset rs = globalCode::getRecordset(desk.commands.cmdTimesByUser);
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value("datDate").toDate(), QDate(2026, 3, 2));
        QString failure = failureOf([&] {
            rs.setValue("dblHours", 3.5);
            rs.update();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(office.scalar("SELECT \"dblHours\" FROM \"Times\"").toDouble(), 3.5);
        QCOMPARE(office.scalar(storedSql.arg(name)), before);
        failure = failureOf([&] {
            rs.setValue("dblHours", 4.0);
            rs.update();
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(office.scalar("SELECT \"dblHours\" FROM \"Times\"").toDouble(), 4.0);

        // Another desk changes the very value: this desk's copy is stale and is refused.
        office.execute(QStringLiteral("UPDATE \"Times\" SET %1 = %2")
                           .arg(name, pg ? changedPostgreSQL : changed));
        const QVariant theirs = office.scalar(storedSql.arg(name));
        try {
            rs.setValue("dblHours", 5.0);
            rs.update();
            QFAIL("the write-back was not refused");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), long(Failure::RowChanged));
        }
        QCOMPARE(office.scalar("SELECT \"dblHours\" FROM \"Times\"").toDouble(), 4.0);
        QCOMPARE(office.scalar(storedSql.arg(name)), theirs);

        // Read again, the row can be deleted.
        Recordset again = globalCode::getRecordset(desk.commands.cmdTimesByUser);
        failure = failureOf([&] { again.deleteCurrent(); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(office.scalar("SELECT count(*) FROM \"Times\"").toInt(), 0);
    }

    // A lock another desk holds, or a statement that runs too long, ends in a clear failure
    // within the limits of the settings file instead of freezing the window.
    void waitsEndWithinTheLimits_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("setting");
        QTest::newRow("row locked elsewhere, edited here") << "edit"
                                                           << "LockTimeout";
        QTest::newRow("row locked elsewhere, deleted here") << "delete"
                                                            << "LockTimeout";
        QTest::newRow("statement running too long") << "sleep"
                                                    << "StatementTimeout";
    }
    void waitsEndWithinTheLimits()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, what);
        QFETCH(QString, setting);
        if (what == QLatin1String("sleep") && !testing::onPostgreSQL())
            QSKIP("the program runs no statement on SQLite that could run for seconds");
        TestOffice office;
        QVERIFY(iniCode::writeINIFile("default", "LockTimeout", "1"));
        QVERIFY(iniCode::writeINIFile("default", "StatementTimeout", "1.5"));
        ProgramState& desk = office.desk();
        const qint32 id = office.insertTime(1, 1, QDate(2026, 3, 2), 2, false, "mine");
        Recordset rs = readTime(desk.commands.cmdTimeByID, id);

        // Another desk holds a write lock. On PostgreSQL the server ends its transaction after
        // a few seconds, so that a desk without limits waits for that instead of for ever.
        Connection holder;
        holder.open(office.location());
        if (testing::onPostgreSQL()) {
            holder.execute("SET idle_in_transaction_session_timeout = '6s'");
            holder.execute("BEGIN");
            holder.execute("SELECT * FROM \"Times\" FOR UPDATE");
        } else {
            holder.execute("BEGIN IMMEDIATE");
        }

        QElapsedTimer waited;
        waited.start();
        try {
            if (what == QLatin1String("edit")) {
                rs.setValue("memDescription", "ours");
                rs.update();
            } else if (what == QLatin1String("delete")) {
                rs.deleteCurrent();
            } else {
                Command slow = globalCode::oneOffCommand("SELECT pg_sleep(4) AS \"lngDone\"");
                globalCode::getRecordset(slow);
            }
            QFAIL("the wait did not end in a failure");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), long(Failure::TimedOut));
            QVERIFY2(f.description().contains(setting), qPrintable(f.description()));
        }
        // Well within the defaults (10 s and 30 s): the limits of the settings file were used.
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!desk.blnExecuting);
        holder.close();
        QCOMPARE(office.scalar("SELECT \"memDescription\" FROM \"Times\"").toString(),
                 QStringLiteral("mine"));
    }

    void deletingWhileWalkingTheRows()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        for (int i = 0; i < 4; ++i)
            office.insertTime(5, 1, QDate(2026, 3, 2 + i), 1);
        const qint32 other = office.insertTime(6, 1, QDate(2026, 3, 2), 1);
        desk.commands.cmdTimesByProject.setParameter(0, 5);
        Recordset rs = globalCode::getRecordset(desk.commands.cmdTimesByProject);
        QCOMPARE(rs.recordCount(), 4);
        rs.moveFirst();
        int deleted = 0;
        while (!rs.eof()) {
            rs.deleteCurrent();
            rs.moveNext();
            ++deleted;
        }
        rs.updateBatch();
        QCOMPARE(deleted, 4);
        QCOMPARE(rs.recordCount(), 0);
        QCOMPARE(office.scalar("SELECT count(*) FROM \"Times\"").toInt(), 1);
        QCOMPARE(office.scalar("SELECT \"lngID\" FROM \"Times\"").toInt(), other);
    }

    void keylessRowsAreDeletedOneAtATime()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertLogin(7);
        office.insertLogin(7);
        office.insertLogin(8);
        desk.commands.cmdLoggedInUser.setParameter(0, 7);
        Recordset rs = globalCode::getRecordset(desk.commands.cmdLoggedInUser);
        QCOMPARE(rs.recordCount(), 2);
        rs.deleteCurrent();
        rs.close();
        QCOMPARE(office.scalar("SELECT count(*) FROM \"Users Logged In\" WHERE \"lngUserID\" = 7")
                     .toInt(),
                 1);
        QCOMPARE(office.scalar("SELECT count(*) FROM \"Users Logged In\"").toInt(), 2);
    }

    void readOnlyResultsAndMissingFieldsAreErrors()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertTime(1, 1, QDate(2026, 3, 2), 1);
        desk.commands.cmdInvoicingReport.setParameter(0, QDate(2026, 1, 1));
        desk.commands.cmdInvoicingReport.setParameter(1, QDate(2026, 12, 31));
        desk.commands.cmdTimesByUser.setParameter(0, 1);
        Recordset rs = globalCode::getRecordset(desk.commands.cmdTimesByUser);
        QVERIFY_THROWS_EXCEPTION(Failure, rs.value("noSuchColumn"));
        rs.moveNext();
        QVERIFY(rs.eof());
        QVERIFY_THROWS_EXCEPTION(Failure, rs.value("lngID"));
        Command joined = globalCode::oneOffCommand("SELECT count(*) AS n FROM \"Times\"");
        Recordset count = globalCode::getRecordset(joined);
        QCOMPARE(count.value("n").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(Failure, count.setValue("n", 2));
    }

    void commandsPrepareAgainAfterTheConnectionIsReopened()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertUser("Ann", "Smith", "AS", 1);
        QCOMPARE(globalCode::getRecordset(desk.commands.cmdUsersByName).recordCount(), 1);
        desk.cnnMain.close();
        QVERIFY_THROWS_EXCEPTION(Failure, globalCode::getRecordset(desk.commands.cmdUsersByName));
        QVERIFY(!desk.blnExecuting);
        globalCode::makeConnection();
        QCOMPARE(globalCode::getRecordset(desk.commands.cmdUsersByName).recordCount(), 1);
    }

    // A database file named relative to the program's folder is found there, wherever the
    // program was started from; a server location is taken as it is.
    void relativeLocationIsBesideTheProgram()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.insertUser("Ann", "Smith", "AS", 1);
        QString written = office.location();
        if (!testing::onPostgreSQL()) {
            QVERIFY(QDir(office.folder()).mkdir("program"));
            platform::setProgramFolder(QDir(office.folder()).filePath("program"));
            written = "../tallyroll.mdb";
        }
        QVERIFY(iniCode::writeINIFile("default", "DatabaseLoc", written));
        QTemporaryDir elsewhere;
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const auto back = qScopeGuard([started] { QDir::setCurrent(started); });

        ProgramState desk;
        DeskScope scope(desk);
        globalCode::makeConnection();
        QCOMPARE(desk.strConnectionString, office.location());
        globalCode::defineCommandObjects();
        QCOMPARE(globalCode::getRecordset(desk.commands.cmdUsersByName).recordCount(), 1);
        QVERIFY(!QFile::exists(elsewhere.filePath("tallyroll.mdb")));
    }

    // A record set keeps each column in the form its name gives; a value of another form is
    // kept as it was read, also after rows of the usual form.
    void valuesOfAnotherFormAreKeptAsRead()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        office.desk();
        Command mixed = globalCode::oneOffCommand(
            "SELECT 1 AS \"lngOrder\", '2026-01-05' AS \"datWhen\", 12 AS \"strCode\", NULL AS "
            "\"lngNone\" UNION ALL SELECT 2, 'soon', 13, 4 ORDER BY 1");
        Recordset rs = globalCode::getRecordset(mixed);
        QCOMPARE(rs.recordCount(), 2);
        QCOMPARE(rs.value("datWhen"), QVariant(QDate(2026, 1, 5)));
        QCOMPARE(rs.value("strCode"), QVariant(QStringLiteral("12")));
        QVERIFY(!rs.value("lngNone").isValid());
        rs.moveNext();
        QCOMPARE(rs.value("datWhen"), QVariant(QStringLiteral("soon")));
        QCOMPARE(rs.value("strCode"), QVariant(QStringLiteral("13")));
        QCOMPARE(rs.value("lngNone"), QVariant(4));
        rs.moveFirst();
        QCOMPARE(rs.value("datWhen"), QVariant(QDate(2026, 1, 5)));
    }

    // Closing the connection lets go of the database file, statements kept for reading and all.
    void closingReleasesTheFile()
    {
        if (testing::onPostgreSQL())
            QSKIP("a file of SQLite's only");
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertUser("Ann", "Smith", "AS", 1);
        QCOMPARE(globalCode::getRecordset(desk.commands.cmdUsersByName).recordCount(), 1);
        const auto filesOpen = [&office] {
            int n = 0;
            const QString file = QFileInfo(office.location()).canonicalFilePath();
            for (const QFileInfo& fd :
                 QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
                n += fd.symLinkTarget() == file ? 1 : 0;
            return n;
        };
        const int before = filesOpen();
        QVERIFY(before >= 1);
        desk.cnnMain.close();
        QCOMPARE(filesOpen(), before - 1);
    }

    // A query of the connection's own, read to its end but not let go, does not stand in the way
    // of the next record set.
    void recordSetAfterAQueryReadToItsEnd()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertUser("Ann", "Smith", "AS", 1);
        office.insertUser("Bob", "Jones", "BJ", 2);
        QSqlQuery names = desk.cnnMain.prepare("SELECT \"strFirstName\" FROM \"User Details\"");
        desk.cnnMain.run(names, QString());
        int read = 0;
        while (names.next())
            ++read;
        QCOMPARE(read, 2);
        QCOMPARE(globalCode::getRecordset(desk.commands.cmdUsersByName).recordCount(), 2);
    }

    // A kept statement follows a table that gained a column.
    void readingFollowsAChangedTable()
    {
        TR_REQUIRE_ENGINE();
        TestOffice office;
        ProgramState& desk = office.desk();
        office.insertUser("Ann", "Smith", "AS", 1);
        QVERIFY(!globalCode::getRecordset(desk.commands.cmdUsersByName).hasField("strNote"));
        office.execute("ALTER TABLE \"User Details\" ADD \"strNote\" VARCHAR(20)");
        office.execute("UPDATE \"User Details\" SET \"strNote\" = 'new'");
        Recordset rs = globalCode::getRecordset(desk.commands.cmdUsersByName);
        QCOMPARE(rs.value("strNote").toString(), QStringLiteral("new"));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
