#include "security/clsMD5.h"
#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"
#include "tests/support/fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

class TestDigest : public QObject
{
    Q_OBJECT

private slots:
    void rfc1321Vectors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << ""
                               << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("a") << "a"
                           << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << "abc"
                             << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << "message digest"
                                        << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                                  << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("alnum") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                               << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("digits") << QString("1234567890").repeated(8)
                                << "57edf4a22be3c955ac49da2e2107b67a";
    }
    void rfc1321Vectors()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(clsMD5().MD5(text), digest);
    }

    // Lengths around the padding's block boundaries, checked against the same bytes hashed
    // directly.
    void blockBoundaries_data()
    {
        QTest::addColumn<int>("length");
        for (int n : {55, 56, 57, 63, 64, 65, 119, 120})
            QTest::addRow("%d", n) << n;
    }
    void blockBoundaries()
    {
        QFETCH(int, length);
        const QByteArray bytes(length, 'q');
        const QString digest = clsMD5().MD5(QString::fromLatin1(bytes));
        QCOMPARE(digest, QString::fromLatin1(
                             QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        QCOMPARE(digest.size(), 32);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(digest).hasMatch());
    }

    void charactersGiveTheirLowByte()
    {
        // U+0141 gives 0x41 ("A"); U+00E9 gives 0xE9 (not its UTF-8 bytes).
        QCOMPARE(clsMD5().MD5(QString(QChar(0x0141))), clsMD5().MD5("A"));
        QCOMPARE(
            clsMD5().MD5(QStringLiteral("\u20AC\u0142")),
            QString::fromLatin1(
                QCryptographicHash::hash(QByteArray("\xAC\x42"), QCryptographicHash::Md5).toHex()));
        QCOMPARE(
            clsMD5().MD5(QStringLiteral("caf\u00E9")),
            QString::fromLatin1(
                QCryptographicHash::hash(QByteArray("caf\xE9"), QCryptographicHash::Md5).toHex()));
        QVERIFY(clsMD5().MD5("Abc") != clsMD5().MD5("abc"));
    }

    void addPasswordColumnUpgradesAnOldDatabaseOnce()
    {
        TR_REQUIRE_ENGINE();
        testing::TestOffice office(schema::PasswordColumn::Omitted);
        office.execute(
            "INSERT INTO \"User Details\" (\"strFirstName\", \"strLastName\", "
            "\"strAbbreviation\", \"bytSecurityLevel\") VALUES ('Ann', 'Smith', 'AS', 1), "
            "('Bob', 'Jones', 'BJ', 4)");
        ProgramState& desk = office.desk();
        QVERIFY(!desk.cnnMain.columns("User Details").contains("strPassword"));

        securityCode::AddPasswordColumn();
        QVERIFY(desk.cnnMain.columns("User Details").contains("strPassword"));
        const QString expected = clsMD5().MD5("8461");
        QCOMPARE(office
                     .scalar("SELECT count(*) FROM \"User Details\" WHERE \"strPassword\" = ?",
                             {expected})
                     .toInt(),
                 2);

        // A second start changes nothing, not even rows emptied meanwhile.
        office.execute(
            "UPDATE \"User Details\" SET \"strPassword\" = NULL WHERE \"strFirstName\" = 'Ann'");
        office.execute(
            "UPDATE \"User Details\" SET \"strPassword\" = '' WHERE \"strFirstName\" = 'Bob'");
        auto second = office.newDesk();
        {
            DeskScope scope(*second);
            securityCode::AddPasswordColumn();
        }
        QVERIFY(
            office
                .scalar(
                    "SELECT \"strPassword\" FROM \"User Details\" WHERE \"strFirstName\" = 'Ann'")
                .isNull());
        QCOMPARE(
            office
                .scalar(
                    "SELECT \"strPassword\" FROM \"User Details\" WHERE \"strFirstName\" = 'Bob'")
                .toString(),
            QString());
    }

    void defaultPasswordIsASetting()
    {
        TR_REQUIRE_ENGINE();
        testing::TestOffice office(schema::PasswordColumn::Omitted);
        iniCode::writeINIFile("default", "DefaultPassword", "zebra");
        office.execute(
            "INSERT INTO \"User Details\" (\"strFirstName\", \"strLastName\", "
            "\"strAbbreviation\", \"bytSecurityLevel\") VALUES ('Ann', 'Smith', 'AS', 1)");
        office.desk();
        securityCode::AddPasswordColumn();
        QCOMPARE(office.scalar("SELECT \"strPassword\" FROM \"User Details\"").toString(),
                 clsMD5().MD5("zebra"));
    }

    // A default password that cannot be read, is empty or breaks the password rules is never
    // used: the built-in one stands in.
    void unusableDefaultPasswordIsNeverUsed_data()
    {
        QTest::addColumn<QString>("where");   // "unwritable", "unreadable" or "file"
        QTest::addColumn<QString>("setting"); // the value written for "file"
        QTest::newRow("unwritable folder, no setting") << "unwritable"
                                                       << "";
        QTest::newRow("settings file cannot be read") << "unreadable"
                                                      << "";
        QTest::newRow("too short") << "file"
                                   << "ab";
        QTest::newRow("too long") << "file"
                                  << "abcdefghijk";
        QTest::newRow("a space") << "file"
                                 << "my pass";
        QTest::newRow("a letter outside A-Z") << "file"
                                              << "p\u00e4sswort";
    }
    void unusableDefaultPasswordIsNeverUsed()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, where);
        QFETCH(QString, setting);
        testing::TestOffice office(schema::PasswordColumn::Omitted);
        office.execute(
            "INSERT INTO \"User Details\" (\"strFirstName\", \"strLastName\", "
            "\"strAbbreviation\", \"bytSecurityLevel\") VALUES ('Ann', 'Smith', 'AS', 1)");
        office.desk();
        testing::MessageRecorder boxes;
        if (where == "unwritable") {
            platform::setProgramFolder(testing::unwritableFolder(office.folder()));
        } else if (where == "unreadable") {
            QVERIFY(QFile::remove(iniCode::settingsFilePath()));
            QVERIFY(QDir().mkdir(iniCode::settingsFilePath()));
        } else {
            QVERIFY(iniCode::writeINIFile("default", "DefaultPassword", setting));
        }
        QCOMPARE(securityCode::defaultPassword(), QStringLiteral("8461"));
        securityCode::AddPasswordColumn();
        QCOMPARE(office.scalar("SELECT \"strPassword\" FROM \"User Details\"").toString(),
                 clsMD5().MD5("8461"));
    }
};

QTEST_GUILESS_MAIN(TestDigest)
#include "test_digest.moc"
