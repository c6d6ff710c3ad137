// tallyroll-admin, run as the real program: the database it makes, the demonstration office, the
// reports it writes, and its refusals.

#include "reporting/reportingCode.h"
#include "tests/support/fixture.h"
#include "tests/support/xlsx_reader.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A location on the engine under test where nothing exists yet; a PostgreSQL database made
// there is dropped afterwards.
class FreshLocation
{
public:
    explicit FreshLocation(const QTemporaryDir& dir, const QString& name = QStringLiteral("office"))
    {
        if (testing::onPostgreSQL()) {
            static std::atomic<int> counter{0};
            QUrl server(qEnvironmentVariable("TALLYROLL_TEST_PG"));
            server.setPath(QStringLiteral("/tr_admin_%1_%2_%3")
                               .arg(name)
                               .arg(QCoreApplication::applicationPid())
                               .arg(++counter));
            m_location = server.toString();
        } else {
            m_location = dir.filePath(name + QStringLiteral(".mdb"));
        }
    }
    ~FreshLocation()
    {
        if (!testing::onPostgreSQL())
            return;
        try {
            schema::dropPostgreSQLDatabase(m_location);
        } catch (const Failure& f) {
            qWarning("could not drop %s: %s", qPrintable(m_location), qPrintable(f.description()));
        }
    }
    QString text() const { return m_location; }

private:
    QString m_location;
};

// What a column's type means to the program.
QString meaningOf(const QString& declared, int maxLength)
{
    const QString t = declared.trimmed().toLower();
    if (t == QLatin1String("integer"))
        return QStringLiteral("int32");
    if (t == QLatin1String("bigint"))
        return QStringLiteral("currency");
    if (t == QLatin1String("smallint"))
        return QStringLiteral("byte");
    if (t == QLatin1String("double") || t == QLatin1String("double precision"))
        return QStringLiteral("double");
    if (t == QLatin1String("date"))
        return QStringLiteral("date");
    if (t == QLatin1String("boolean"))
        return QStringLiteral("bool");
    if (t == QLatin1String("text"))
        return QStringLiteral("memo");
    if (t == QLatin1String("character varying") && maxLength > 0)
        return QStringLiteral("text(%1)").arg(maxLength);
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)$"));
    if (const auto m = varchar.match(t); m.hasMatch())
        return QStringLiteral("text(%1)").arg(m.captured(1));
    return QStringLiteral("unknown type ") + declared;
}

} // namespace

class TestAdmin : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;

    // The program folder (its settings file) sits apart from the databases made.
    QString programFolder() const
    {
        return QDir(m_dir->path()).filePath(QStringLiteral("program"));
    }

    Run admin(const QStringList& args,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProgram(QStringLiteral(TALLYROLL_ADMIN_PATH));
        p.setArguments(args);
        p.setProcessEnvironment(environment);
        p.start();
        Run run;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
    QStringList createArguments(const QString& location, bool demo) const
    {
        QStringList args{QStringLiteral("create"), location, QStringLiteral("--program-folder"),
                         programFolder()};
        if (demo)
            args << QStringLiteral("--demo");
        return args;
    }
    Run create(const QString& location, bool demo = false)
    {
        return admin(createArguments(location, demo));
    }

    // Whether the database at location has its tables (the program's connection opens only then).
    static bool hasTables(const QString& location)
    {
        try {
            Connection c;
            c.open(location);
            return true;
        } catch (const Failure&) {
            return false;
        }
    }

    // Whether the PostgreSQL server has the database of location at all.
    static bool serverHasDatabase(const QString& location)
    {
        const Location loc = Location::parse(location);
        const QString name = QStringLiteral("test-admin-probe");
        bool found = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(loc.host);
            db.setPort(loc.port);
            db.setUserName(loc.user);
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
                q.addBindValue(loc.database);
                found = q.exec() && q.next();
            } else {
                qWarning("cannot reach the server: %s", qPrintable(db.lastError().text()));
                found = true;
            }
        }
        QSqlDatabase::removeDatabase(name);
        return found;
    }

    // The rows of a query, read through the program's own record sets (so dates are dates).
    static Recordset rows(Connection& c, const QString& sql, const QVariantList& values = {})
    {
        Command command;
        command.define(&c, sql);
        for (int i = 0; i < values.size(); ++i)
            command.setParameter(i, values.at(i));
        return command.open();
    }
    static QVariant scalar(Connection& c, const QString& sql, const QVariantList& values = {})
    {
        Recordset rs = rows(c, sql, values);
        return rs.eof() ? QVariant() : rs.value(0);
    }

    // Every row of every table as text, to see that nothing changed.
    static QStringList snapshot(Connection& c)
    {
        QStringList all;
        for (const char* table : {"Project Details", "User Details", "Times", "Users Logged In"}) {
            QSqlQuery q = c.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1")
                                        .arg(quoteName(QString::fromLatin1(table))));
            c.run(q, QString());
            while (q.next()) {
                QStringList row{QString::fromLatin1(table)};
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                all << row.join(QLatin1Char('|'));
            }
        }
        return all;
    }

    // An office with hours of March 2026 for the reports: three users, customers with a name,
    // an empty one and none, invoiced entries, entries outside the month, and sums that need
    // rounding.
    struct ReportOffice
    {
        testing::TestOffice office;
        QHash<QString, qint32> ids;
        ReportOffice()
        {
            ids["a"] = office.insertUser("Ann", "Adams", "AA", 3);
            ids["b"] = office.insertUser("Bob", "Brown", "BB", 1);
            ids["c"] = office.insertUser("Carl", "Cole", "CC", 1);
            ids["p1"] = office.insertProject("P-1", "Alpha", "Acme");
            ids["p2"] = office.insertProject("P-2", "Beta", "Zenith");
            ids["p3"] = office.insertProject("P-3", "Gamma", "");
            ids["p4"] = office.insertProject("P-4", "Delta", "Acme");
            const struct
            {
                const char* project;
                const char* user;
                int day;
                double hours;
                bool invoiced;
            } entries[] = {{"p1", "a", 2, 1.333, false}, {"p1", "a", 3, 2, false},
                           {"p1", "b", 3, 0.5, false},   {"p2", "c", 4, 7.25, false},
                           {"p3", "b", 5, 1, false},     {"p4", "c", 5, 0.0004, false},
                           {"p2", "a", 6, 3, true},      {"p1", "c", 31, 4, false}};
            for (const auto& e : entries)
                office.insertTime(ids[e.project], ids[e.user], QDate(2026, 3, e.day), e.hours,
                                  e.invoiced, QStringLiteral("work %1").arg(e.day));
            office.insertTime(ids["p1"], ids["a"], QDate(2026, 4, 1), 8);
        }
        qint64 invoiced()
        {
            return office.scalar("SELECT count(*) FROM \"Times\" WHERE \"blnInvoiced\" = TRUE")
                .toLongLong();
        }
    };

    QStringList reportArguments(const ReportOffice& o, const QString& kind, const QString& out,
                                const QString& from = QStringLiteral("2026-03-01"),
                                const QString& to = QStringLiteral("2026-03-31")) const
    {
        return {QStringLiteral("report"),
                kind,
                QStringLiteral("--from"),
                from,
                QStringLiteral("--to"),
                to,
                QStringLiteral("--out"),
                out,
                QStringLiteral("--program-folder"),
                o.office.folder(),
                o.office.location()};
    }

    static void verifyOneLineFailure(const Run& run)
    {
        QVERIFY2(run.exitCode > 0, qPrintable(QStringLiteral("exit %1").arg(run.exitCode)));
        const QString err = run.err.trimmed();
        QVERIFY(!err.isEmpty());
        QVERIFY2(!err.contains(QLatin1Char('\n')), qPrintable(err));
        QVERIFY2(err.startsWith(QLatin1String("tallyroll-admin: ")), qPrintable(err));
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("program")));
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // The tables and columns a new database holds, read back from the engine's own catalogue.
    void newDatabaseHasExactlyTheTablesAndColumns()
    {
        TR_REQUIRE_ENGINE();
        FreshLocation location(*m_dir);
        const Run run = create(location.text());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        Connection c;
        c.open(location.text());
        const bool pg = testing::onPostgreSQL();
        QStringList tables;
        for (Recordset rs = rows(c, pg ? QStringLiteral("SELECT table_name FROM "
                                                        "information_schema.tables WHERE "
                                                        "table_schema = 'public'")
                                       : QStringLiteral("SELECT name FROM sqlite_master WHERE type "
                                                        "= 'table' AND name NOT LIKE 'sqlite%'"));
             !rs.eof(); rs.moveNext())
            tables << rs.value(0).toString();
        tables.sort();
        QCOMPARE(tables,
                 (QStringList{"Project Details", "Times", "User Details", "Users Logged In"}));

        // column, meaning, key; a text column may be wider than the least width named.
        struct Column
        {
            const char* name;
            const char* meaning;
            bool key;
        };
        const QList<QPair<QString, QList<Column>>> expected{
            {"Project Details",
             {{"lngProjectID", "int32", true},
              {"strProjectNumber", "text(10)", false},
              {"strProjectName", "text(50)", false},
              {"memProjectDescription", "memo", false},
              {"strCustomer", "text(50)", false},
              {"datCreated", "date", false},
              {"datClosed", "date", false},
              {"lngCreatedByID", "int32", false},
              {"lngManagerID", "int32", false},
              {"curBudgetLabour", "currency", false},
              {"curBudgetMaterial", "currency", false},
              {"curBudgetTravel", "currency", false}}},
            {"User Details",
             {{"lngUserID", "int32", true},
              {"strFirstName", "text(30)", false},
              {"strLastName", "text(50)", false},
              {"strAbbreviation", "text(3)", false},
              {"bytSecurityLevel", "byte", false},
              {"strPassword", "text(100)", false}}},
            {"Times",
             {{"lngID", "int32", true},
              {"lngProjectID", "int32", false},
              {"lngUserID", "int32", false},
              {"memDescription", "memo", false},
              {"datDate", "date", false},
              {"dblHours", "double", false},
              {"blnInvoiced", "bool", false}}},
            {"Users Logged In", {{"lngUserID", "int32", false}}},
        };
        for (const auto& [table, columns] : expected) {
            const QString sql =
                pg ? QStringLiteral(
                         "SELECT c.column_name, c.data_type, c.character_maximum_length, "
                         "(SELECT count(*) FROM information_schema.table_constraints t JOIN "
                         "information_schema.key_column_usage k ON k.constraint_name = "
                         "t.constraint_name AND k.table_name = t.table_name WHERE "
                         "t.constraint_type = 'PRIMARY KEY' AND t.table_name = c.table_name AND "
                         "k.column_name = c.column_name) FROM information_schema.columns c WHERE "
                         "c.table_schema = 'public' AND c.table_name = ? ORDER BY "
                         "c.ordinal_position")
                   : QStringLiteral(
                         "SELECT name, type, 0, pk FROM pragma_table_info(?) ORDER BY cid");
            Recordset rs = rows(c, sql, {table});
            QStringList got;
            QStringList want;
            for (; !rs.eof(); rs.moveNext())
                got << QStringLiteral("%1 %2%3").arg(
                    rs.value(0).toString(), meaningOf(rs.value(1).toString(), rs.value(2).toInt()),
                    rs.value(3).toInt() ? QStringLiteral(" key") : QString());
            for (const Column& col : columns)
                want << QStringLiteral("%1 %2%3").arg(QLatin1String(col.name),
                                                      QLatin1String(col.meaning),
                                                      col.key ? QStringLiteral(" key") : QString());
            QCOMPARE(got, want);
        }

        // A byte holds 0 to 255 and no more, on either engine.
        c.execute(
            QStringLiteral("INSERT INTO \"User Details\" (\"bytSecurityLevel\") VALUES (255)"));
        QVERIFY_THROWS_EXCEPTION(
            Failure, c.execute(QStringLiteral(
                         "INSERT INTO \"User Details\" (\"bytSecurityLevel\") VALUES (256)")));
    }

    // One Super User, whose password is the default password of the program folder's settings.
    void newDatabaseHasOneSuperUser_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("no settings file") << QByteArray() << false << QByteArray("8461");
        QTest::newRow("a default password of the office's own")
            << QByteArray("[default]\r\nDefaultPassword=Harbour9\r\n") << false
            << QByteArray("Harbour9");
        QTest::newRow("a read-only settings file without it")
            << QByteArray("[default]\r\nDatabaseLoc=office.mdb\r\n") << true << QByteArray("8461");
    }
    // The settings file is only read: it stays as it was, and none appears where there was none.
    void newDatabaseHasOneSuperUser()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QByteArray, settings);
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, password);
        const QString iniPath = QDir(programFolder()).filePath(QStringLiteral("tallyroll.ini"));
        if (!settings.isEmpty()) {
            QFile ini(iniPath);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(settings);
            ini.close();
            if (readOnly)
                QVERIFY(ini.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QStringList folderBefore =
            QDir(programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        FreshLocation location(*m_dir);
        const Run run = create(location.text());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.err.isEmpty());
        QCOMPARE(
            QDir(programFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            folderBefore);
        if (!settings.isEmpty()) {
            QFile ini(iniPath);
            QVERIFY(ini.open(QIODevice::ReadOnly));
            QCOMPARE(ini.readAll(), settings);
        }

        Connection c;
        c.open(location.text());
        Recordset users = rows(c, QStringLiteral("SELECT * FROM \"User Details\""));
        QCOMPARE(users.recordCount(), 1);
        QCOMPARE(users.value(QStringLiteral("bytSecurityLevel")).toInt(), 4);
        QCOMPARE(users.value(QStringLiteral("strPassword")).toString(), md5(password));
        QVERIFY(!users.value(QStringLiteral("strFirstName")).toString().isEmpty());
        QVERIFY(!users.value(QStringLiteral("strAbbreviation")).toString().isEmpty());
        for (const char* table : {"Project Details", "Times", "Users Logged In"})
            QCOMPARE(scalar(c, QStringLiteral("SELECT count(*) FROM %1")
                                   .arg(quoteName(QString::fromLatin1(table))))
                         .toInt(),
                     0);
    }

    void demoFillsARealisticOffice()
    {
        TR_REQUIRE_ENGINE();
        FreshLocation location(*m_dir);
        const QDate before = QDate::currentDate();
        const Run run = create(location.text(), true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QDate today = QDate::currentDate();
        Connection c;
        c.open(location.text());

        // Users: all four levels, everyone with the default password, initials unique.
        QSet<int> levels;
        QSet<QString> initials;
        QSet<qint32> userIds;
        Recordset users = rows(c, QStringLiteral("SELECT * FROM \"User Details\""));
        QVERIFY(users.recordCount() >= 6);
        for (; !users.eof(); users.moveNext()) {
            levels << users.value(QStringLiteral("bytSecurityLevel")).toInt();
            QCOMPARE(users.value(QStringLiteral("strPassword")).toString(), md5("8461"));
            QVERIFY(!users.value(QStringLiteral("strFirstName")).toString().isEmpty());
            QVERIFY(!users.value(QStringLiteral("strLastName")).toString().isEmpty());
            const QString abbreviation = users.value(QStringLiteral("strAbbreviation")).toString();
            QVERIFY2(abbreviation.size() >= 2 && abbreviation.size() <= 3,
                     qPrintable(abbreviation));
            initials << abbreviation;
            userIds << users.value(QStringLiteral("lngUserID")).toInt();
        }
        QCOMPARE(levels, (QSet<int>{1, 2, 3, 4}));
        QCOMPARE(initials.size(), users.recordCount());

        // Projects: numbered, some internal, some closed, people as creators and managers.
        const QDate noDate(1900, 1, 1);
        int internal = 0;
        int closed = 0;
        QSet<QString> numbers;
        Recordset projects = rows(c, QStringLiteral("SELECT * FROM \"Project Details\""));
        QVERIFY(projects.recordCount() >= 8);
        for (; !projects.eof(); projects.moveNext()) {
            numbers << projects.value(QStringLiteral("strProjectNumber")).toString();
            QVERIFY(!projects.value(QStringLiteral("strProjectName")).toString().isEmpty());
            internal += projects.value(QStringLiteral("strCustomer")).toString().isEmpty() ? 1 : 0;
            const QDate created = projects.value(QStringLiteral("datCreated")).toDate();
            const QDate closedOn = projects.value(QStringLiteral("datClosed")).toDate();
            QVERIFY(created.isValid() && created <= today);
            QVERIFY(closedOn.isValid());
            if (closedOn != noDate) {
                ++closed;
                QVERIFY(created <= closedOn && closedOn <= today);
            }
            QVERIFY(userIds.contains(projects.value(QStringLiteral("lngCreatedByID")).toInt()));
            QVERIFY(userIds.contains(projects.value(QStringLiteral("lngManagerID")).toInt()));
            for (const char* budget : {"curBudgetLabour", "curBudgetMaterial", "curBudgetTravel"})
                QVERIFY(projects.value(QString::fromLatin1(budget)).toLongLong() >= 0);
        }
        QCOMPARE(numbers.size(), projects.recordCount());
        QVERIFY(internal >= 1 && internal < projects.recordCount());
        QVERIFY(closed >= 1 && closed < projects.recordCount());
        QVERIFY(
            scalar(c, QStringLiteral("SELECT max(\"curBudgetLabour\") FROM \"Project Details\""))
                .toLongLong() > 0);

        // Time entries: weekdays up to today, open projects, quarter hours stored as singles,
        // older entries invoiced and newer ones not.
        Recordset times = rows(
            c, QStringLiteral("SELECT t.\"datDate\", t.\"dblHours\", t.\"blnInvoiced\", "
                              "t.\"memDescription\", p.\"datCreated\", p.\"datClosed\" FROM "
                              "\"Times\" t JOIN \"Project Details\" p ON p.\"lngProjectID\" = "
                              "t.\"lngProjectID\" JOIN \"User Details\" u ON u.\"lngUserID\" = "
                              "t.\"lngUserID\""));
        const int entries = scalar(c, QStringLiteral("SELECT count(*) FROM \"Times\"")).toInt();
        QVERIFY(entries > 200);
        QCOMPARE(times.recordCount(), entries); // no entry without its project and user
        QDate first = today;
        QDate last;
        QDate lastInvoiced;
        QDate firstOpen = today.addDays(1);
        for (; !times.eof(); times.moveNext()) {
            const QDate day = times.value(QStringLiteral("datDate")).toDate();
            QVERIFY(day.isValid());
            QVERIFY2(day.dayOfWeek() <= 5, qPrintable(day.toString(Qt::ISODate)));
            first = std::min(first, day);
            last = std::max(last, day);
            const double hours = times.value(QStringLiteral("dblHours")).toDouble();
            QVERIFY2(hours >= 0.5 && hours <= 8.0, qPrintable(QString::number(hours)));
            QCOMPARE(std::fmod(hours * 4.0, 1.0), 0.0);
            QVERIFY(!times.value(QStringLiteral("memDescription")).toString().isEmpty());
            QVERIFY(times.value(QStringLiteral("datCreated")).toDate() <= day);
            const QDate closedOn = times.value(QStringLiteral("datClosed")).toDate();
            QVERIFY(closedOn == noDate || day <= closedOn);
            if (times.value(QStringLiteral("blnInvoiced")).toBool())
                lastInvoiced = std::max(lastInvoiced, day);
            else
                firstOpen = std::min(firstOpen, day);
        }
        QVERIFY2(last <= today && last >= before.addDays(-3),
                 qPrintable(last.toString(Qt::ISODate)));
        QVERIFY2(first >= before.addMonths(-4) && first <= before.addMonths(-4).addDays(7),
                 qPrintable(first.toString(Qt::ISODate)));
        QVERIFY(lastInvoiced.isValid());
        QVERIFY(firstOpen <= today);
        QVERIFY(lastInvoiced < firstOpen);
        QVERIFY(lastInvoiced >= before.addDays(-50) && firstOpen <= before.addDays(-35));
        QCOMPARE(scalar(c, QStringLiteral("SELECT count(*) FROM (SELECT \"lngUserID\", \"datDate\" "
                                          "FROM \"Times\" GROUP BY \"lngUserID\", \"datDate\" "
                                          "HAVING count(*) > 4) x"))
                     .toInt(),
                 0);
        // Everyone but the Super User made for administration records time.
        QCOMPARE(scalar(c, QStringLiteral("SELECT count(DISTINCT \"lngUserID\") FROM \"Times\""))
                     .toInt(),
                 users.recordCount() - 1);
    }

    void demoIsTheSameEveryTime()
    {
        TR_REQUIRE_ENGINE();
        FreshLocation one(*m_dir, QStringLiteral("one"));
        FreshLocation two(*m_dir, QStringLiteral("two"));
        QCOMPARE(create(one.text(), true).exitCode, 0);
        QCOMPARE(create(two.text(), true).exitCode, 0);
        Connection a;
        a.open(one.text());
        Connection b;
        b.open(two.text());
        const QStringList first = snapshot(a);
        QVERIFY(first.size() > 200);
        QCOMPARE(snapshot(b), first);
    }

    void secondCreateLeavesTheDatabaseAlone_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("create") << false;
        QTest::newRow("create --demo") << true;
    }
    void secondCreateLeavesTheDatabaseAlone()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, demo);
        FreshLocation location(*m_dir);
        QCOMPARE(create(location.text(), true).exitCode, 0);
        QByteArray fileBefore;
        QStringList rowsBefore;
        {
            Connection c;
            c.open(location.text());
            c.execute(QStringLiteral("INSERT INTO \"Users Logged In\" (\"lngUserID\") VALUES (?)"),
                      {3});
            rowsBefore = snapshot(c);
        }
        if (!testing::onPostgreSQL()) {
            QFile f(location.text());
            QVERIFY(f.open(QIODevice::ReadOnly));
            fileBefore = f.readAll();
        }

        const Run again = create(location.text(), demo);
        verifyOneLineFailure(again);

        Connection c;
        c.open(location.text());
        QCOMPARE(snapshot(c), rowsBefore);
        if (!testing::onPostgreSQL()) {
            QFile f(location.text());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == fileBefore);
        }
    }

    // What an interrupted run left, a database without a row in any table, is made anew; a
    // single row anywhere keeps the database as it is.
    void leftEmptyIsMadeAnew_data()
    {
        QTest::addColumn<QString>("leftover"); // "tables", "no tables", or a table with one row
        QTest::newRow("tables without rows") << "tables";
        QTest::newRow("no tables yet") << "no tables";
        QTest::newRow("one row in Users Logged In") << "Users Logged In";
    }
    void leftEmptyIsMadeAnew()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, leftover);
        FreshLocation location(*m_dir);
        const bool pg = testing::onPostgreSQL();
        const bool keep =
            leftover != QLatin1String("tables") && leftover != QLatin1String("no tables");
        if (leftover == QLatin1String("no tables") && !pg) {
            // Stopped before its tables were written: an SQLite file of no bytes.
            QFile file(location.text());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            Connection c;
            schema::createDatabase(c, location.text());
            if (leftover == QLatin1String("no tables"))
                c.execute(QStringLiteral("DROP TABLE \"Project Details\", \"User Details\", "
                                         "\"Times\", \"Users Logged In\""));
            else if (keep)
                c.execute(QStringLiteral("INSERT INTO %1 (\"lngUserID\") VALUES (?)")
                              .arg(quoteName(leftover)),
                          {3});
        }

        const Run run = create(location.text());
        Connection c;
        if (keep) {
            verifyOneLineFailure(run);
            c.open(location.text());
            QCOMPARE(snapshot(c), (QStringList{leftover + QStringLiteral("|3")}));
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        c.open(location.text());
        QCOMPARE(scalar(c, QStringLiteral("SELECT \"strAbbreviation\" FROM \"User Details\""))
                     .toString(),
                 QStringLiteral("ADM"));
        QCOMPARE(snapshot(c).size(), 1);
    }

    // Making the tables fails: nothing is left, not the file, nor a database the server made.
    void failedTablesLeaveNothing()
    {
        TR_REQUIRE_ENGINE();
        FreshLocation location(*m_dir);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (testing::onPostgreSQL())
            environment.insert(QStringLiteral("PGOPTIONS"),
                               QStringLiteral("-c search_path=no_schema_here"));
        else // SQLite cannot write its journal where a folder stands
            QVERIFY(QDir().mkdir(location.text() + QStringLiteral("-journal")));
        const QStringList before =
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        verifyOneLineFailure(admin(createArguments(location.text(), true), environment));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        if (testing::onPostgreSQL())
            QVERIFY2(!serverHasDatabase(location.text()), qPrintable(location.text()));
    }

    // Ctrl+C or SIGTERM while the database is being made: nothing is left, and a new run makes
    // it. The signal is sent once the work can be seen to have begun (the file is there, or the
    // tables are); a run that finished before the signal arrived is tried again.
    void interruptedCreateLeavesNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void interruptedCreateLeavesNothing()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, signal);
        FreshLocation location(*m_dir);
        const bool pg = testing::onPostgreSQL();
        bool interrupted = false;
        for (int attempt = 0; attempt < 5 && !interrupted; ++attempt) {
            QProcess p;
            p.setProgram(QStringLiteral(TALLYROLL_ADMIN_PATH));
            p.setArguments(createArguments(location.text(), true));
            // As from an interactive shell: a test runner in the background ignores SIGINT.
            p.setChildProcessModifier([] {
                ::signal(SIGINT, SIG_DFL);
                ::signal(SIGTERM, SIG_DFL);
            });
            p.start();
            QVERIFY(p.waitForStarted());
            const qint64 pid = p.processId();
            QVERIFY(pid > 0);
            QDeadlineTimer limit(60000);
            bool finished = false;
            while (!(finished = p.waitForFinished(1)) && !limit.hasExpired() &&
                   !(pg ? hasTables(location.text()) : QFileInfo::exists(location.text()))) {
            }
            if (!finished) {
                ::kill(pid_t(pid), signal);
                QVERIFY(p.waitForFinished(60000));
            }
            if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                // Done before the signal came: start again from nothing.
                if (pg)
                    schema::dropPostgreSQLDatabase(location.text());
                else
                    QVERIFY(QFile::remove(location.text()));
                continue;
            }
            interrupted = true;
            QCOMPARE(p.exitStatus(), QProcess::CrashExit); // ended by the signal, as asked
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.contains(QLatin1String("interrupted")), qPrintable(err));
        }
        QVERIFY2(interrupted, "every run finished before the signal arrived");
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("program")});
        if (pg)
            QVERIFY(!serverHasDatabase(location.text()));
        const Run again = create(location.text(), true);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    }

    void badLocationIsOneLineAndNothingMade_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("leftOut"); // text the message must not repeat
        QTest::newRow("folder that does not exist") << "no-such-folder/office.mdb"
                                                    << "";
        QTest::newRow("a folder, not a file") << "."
                                              << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("password in the location")
            << "postgresql://postgres:S3cretWord@127.0.0.1:5432/tr_admin_pw"
            << "S3cretWord";
        QTest::newRow("server that does not answer")
            << "postgresql://postgres@127.0.0.1:1/tr_admin_x"
            << "";
        QTest::newRow("database name that is not a plain name")
            << "postgresql://postgres@127.0.0.1:1/a;DROP"
            << "";
    }
    void badLocationIsOneLineAndNothingMade()
    {
        QFETCH(QString, location);
        QFETCH(QString, leftOut);
        QString where = location;
        if (!location.isEmpty() && !location.startsWith(QLatin1String("postgresql:")))
            where = QDir(m_dir->path()).filePath(location);
        const QStringList before =
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Run run = create(where, true);
        verifyOneLineFailure(run);
        if (!leftOut.isEmpty())
            QVERIFY2(!run.err.contains(leftOut), qPrintable(run.err));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // ---- report ----------------------------------------------------------------------------

    // The command line writes the very workbook the reporting screen writes (through the same
    // procedure, as the screen calls it) for the same days and users, over a file that was
    // there, and marks nothing invoiced.
    void reportIsTheScreensWorkbook_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("users"); // short names, for --users; none: all users
        QTest::addColumn<QString>("titleEnd");
        QTest::newRow("invoicing") << "invoicing" << QStringList{} << "2026";
        QTest::newRow("activity, all users") << "activity" << QStringList{} << " for ALL USERS";
        QTest::newRow("activity, chosen users")
            << "activity" << QStringList{"c", "a"} << " for users: Carl Cole,Ann Adams";
        QTest::newRow("activity, every user named")
            << "activity" << QStringList{"b", "a", "c", "a"} << " for ALL USERS";
    }
    void reportIsTheScreensWorkbook()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, kind);
        QFETCH(QStringList, users);
        QFETCH(QString, titleEnd);
        ReportOffice o;
        const QString out = QDir(m_dir->path()).filePath(QStringLiteral("billing.xlsx"));
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last month's report");
        old.close();
        QStringList args = reportArguments(o, kind, out);
        QStringList ids;
        reportingCode::UserChoice choice;
        // The users as the range dialog lists them, those named moved to its chosen list.
        Recordset all =
            rows(o.office.desk().cnnMain, QStringLiteral("SELECT \"lngUserID\", \"strFirstName\", "
                                                         "\"strLastName\" FROM \"User Details\""));
        const int everyone = all.recordCount();
        QHash<qint32, QString> names;
        for (; !all.eof(); all.moveNext())
            names[all.value(0).toInt()] = all.value(1).toString() + u' ' + all.value(2).toString();
        for (const QString& user : users) {
            const qint32 id = o.ids[user];
            ids << QString::number(id);
            if (std::none_of(choice.selected.cbegin(), choice.selected.cend(),
                             [&](const auto& chosen) { return chosen.id == id; }))
                choice.selected.append({id, names[id]});
        }
        if (!users.isEmpty()) {
            args << QStringLiteral("--users") << ids.join(u',');
            choice.allUsers = false;
            choice.unselectedLeft = everyone - int(choice.selected.size());
        }
        const qint64 invoicedBefore = o.invoiced();

        const Run run = admin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.err.isEmpty());
        QVERIFY2(run.out.contains(out), qPrintable(run.out));

        const QString screens = QDir(m_dir->path()).filePath(QStringLiteral("screen.xlsx"));
        const reportingCode::OutputFile file = [&] { return screens; };
        const reportingCode::Outcome outcome =
            kind == QLatin1String("invoicing")
                ? reportingCode::writeTimeReport(QDate(2026, 3, 1), QDate(2026, 3, 31), file)
                : reportingCode::writeDetailedTimeReport(QDate(2026, 3, 1), QDate(2026, 3, 31),
                                                         choice, file);
        QCOMPARE(outcome.kind, reportingCode::Outcome::Written);

        const testing::WorkbookRead fromScreen = testing::readWorkbook(screens);
        const testing::WorkbookRead fromCommand = testing::readWorkbook(out);
        QVERIFY(fromScreen.sheets.value(0).lastRow > 3);
        QVERIFY2(fromScreen.sheets.value(0).shown(1, 1).endsWith(titleEnd),
                 qPrintable(fromScreen.sheets.value(0).shown(1, 1)));
        QCOMPARE(fromCommand.describe(), fromScreen.describe());
        QCOMPARE(o.invoiced(), invoicedBefore);
        // Nothing else is left beside the workbook: no unfinished copy.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"billing.xlsx", "screen.xlsx"}));
    }

    // What the report refuses: one line on standard error, the exit status, and no workbook.
    void reportRefusals_data()
    {
        QTest::addColumn<QStringList>("change"); // option and value put in, or "kind" and one
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text"); // the line holds it
        QTest::newRow("a day that is no day")
            << QStringList{"--to", "2026-02-30"} << 1 << "--to 2026-02-30";
        QTest::newRow("a day written another way")
            << QStringList{"--from", "03/01/2026"} << 1 << "yyyy-MM-dd";
        QTest::newRow("a day with a time")
            << QStringList{"--from", "2026-03-01T00:00"} << 1 << "yyyy-MM-dd";
        QTest::newRow("from after to") << QStringList{"--from", "2026-04-01"} << 1 << "after";
        QTest::newRow("an unknown user")
            << QStringList{"kind", "activity", "--users", "a,9999"} << 1 << "9999";
        QTest::newRow("a user that is no number")
            << QStringList{"kind", "activity", "--users", "a,Bob"} << 1 << "--users";
        QTest::newRow("no users") << QStringList{"kind", "activity", "--users", ""} << 1
                                  << "--users";
        QTest::newRow("users for the invoicing report")
            << QStringList{"--users", "a"} << 1 << "activity report only";
        QTest::newRow("a file in a folder that is a file")
            << QStringList{"--out", "plain/report.xlsx"} << 1 << "cannot write";
        QTest::newRow("a file where a folder stands")
            << QStringList{"--out", "folder"} << 1 << "cannot write";
        QTest::newRow("a database that is not there")
            << QStringList{"location", "missing.mdb"} << 1 << "missing.mdb";
        QTest::newRow("an unknown report") << QStringList{"kind", "summary"} << 1 << "summary";
        QTest::newRow("days without hours")
            << QStringList{"--from", "2025-01-01", "--to", "2025-12-31"} << 3
            << "No non-invoiced hours in the selected date range";
        QTest::newRow("days with invoiced hours only")
            << QStringList{"--from", "2026-03-06", "--to", "2026-03-06"} << 3
            << "No non-invoiced hours";
    }
    void reportRefusals()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QStringList, change);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        ReportOffice o;
        const QDir dir(m_dir->path());
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(dir.mkdir(QStringLiteral("folder")));
        QStringList args = reportArguments(o, QStringLiteral("invoicing"),
                                           dir.filePath(QStringLiteral("report.xlsx")));
        for (qsizetype i = 0; i + 1 < change.size(); i += 2) {
            const QString& what = change[i];
            QString value = change[i + 1];
            if (what == QLatin1String("--users")) {
                QStringList ids;
                for (const QString& user : value.split(u',', Qt::SkipEmptyParts))
                    ids << (o.ids.contains(user) ? QString::number(o.ids[user]) : user);
                value = ids.join(u',');
            } else if (what == QLatin1String("--out") || what == QLatin1String("location")) {
                value = dir.filePath(value);
            }
            if (what == QLatin1String("kind"))
                args[1] = value;
            else if (what == QLatin1String("location"))
                args.last() = value;
            else if (const qsizetype at = args.indexOf(what); at >= 0)
                args[at + 1] = value;
            else
                args << what << value;
        }
        const QStringList before =
            dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const qint64 invoicedBefore = o.invoiced();

        const Run run = admin(args);
        verifyOneLineFailure(run);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(text), qPrintable(run.err));
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("folder"))).entryList(QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(o.invoiced(), invoicedBefore);
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");   // -1: any failure
        QTest::addColumn<QString>("stream"); // where the text goes
        QTest::addColumn<QString>("text");
        QTest::newRow("no arguments") << QStringList{} << -1 << "err"
                                      << "Usage: tallyroll-admin create LOCATION";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "out"
                                << "--demo";
        QTest::newRow("--help tells of the report")
            << QStringList{"--help"} << 0 << "out"
            << "tallyroll-admin report invoicing|activity --from DATE --to DATE";
        QTest::newRow("--help tells how days are written") << QStringList{"--help"} << 0 << "out"
                                                           << "yyyy-MM-dd";
        QTest::newRow("unknown command") << QStringList{"drop", "x.mdb"} << -1 << "err"
                                         << "drop";
        QTest::newRow("no location") << QStringList{"create"} << -1 << "err"
                                     << "location";
        QTest::newRow("unknown option") << QStringList{"create", "x.mdb", "--force"} << -1 << "err"
                                        << "--force";
        QTest::newRow("too many arguments")
            << QStringList{"create", "x.mdb", "y.mdb"} << -1 << "err"
            << "y.mdb";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stream);
        QFETCH(QString, text);
        QDir::setCurrent(m_dir->path());
        const Run run = admin(args);
        if (exitCode < 0) {
            QVERIFY(run.exitCode > 0);
            QVERIFY(run.out.isEmpty());
        } else {
            QCOMPARE(run.exitCode, exitCode);
        }
        QVERIFY2((stream == QLatin1String("out") ? run.out : run.err).contains(text),
                 qPrintable(run.out + run.err));
        // Nothing was made in the working folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("x.mdb")));
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
