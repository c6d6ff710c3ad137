#include "security/access_rights.h"
#include "security/password_rules.h"

#include <QTest>

class TestAccess : public QObject
{
    Q_OBJECT

private slots:
    void rightsByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("allowed"); // the keys a level may open, in toolbar order
        const QString none = "Login Options";
        QTest::newRow("nobody") << 0 << none;
        QTest::newRow("normal user") << 1 << "Login timeSheet Options";
        QTest::newRow("project manager")
            << 2 << "Login projectMaintenance userMaintenance timeSheet Options";
        QTest::newRow("financial user") << 3 << "Login timeSheet reporting Options";
        QTest::newRow("super user")
            << 4 << "Login projectMaintenance userMaintenance timeSheet reporting Options";
        QTest::newRow("level 5") << 5 << none;
        QTest::newRow("negative") << -1 << none;
    }
    void rightsByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, allowed);
        QStringList opens;
        for (const char* key : {"Login", "projectMaintenance", "userMaintenance", "timeSheet",
                                "reporting", "Options"})
            if (securityCode::mayOpen(level, key))
                opens << key;
        QCOMPARE(opens.join(' '), allowed);
        // Keys compare exactly.
        QVERIFY(!securityCode::mayOpen(level, "options"));
        QVERIFY(!securityCode::mayOpen(level, "TimeSheet"));
    }

    void toolTips()
    {
        QCOMPARE(securityCode::toolTipFor("timeSheet", false),
                 QStringLiteral("No authorisation to view the timesheet"));
        QCOMPARE(securityCode::toolTipFor("reporting", true),
                 QStringLiteral("Click to enter the reporting screen"));
        QCOMPARE(securityCode::toolTipFor("userMaintenance", false),
                 QStringLiteral("No authorisation to view the user maintenance screen"));
        QCOMPARE(securityCode::toolTipFor("Login", true), QStringLiteral("Click to login"));
        QCOMPARE(securityCode::toolTipFor("login", true), QString());
    }

    void passwordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("verdict");
        QTest::newRow("three letters") << "abc" << 1;
        QTest::newRow("two letters") << "ab" << 2;
        QTest::newRow("empty") << "" << 2;
        QTest::newRow("four zeros") << "0000" << 1;
        QTest::newRow("exactly ten") << "Abcdefgh90" << 1;
        QTest::newRow("eleven") << "Abcdefgh901" << 3;
        QTest::newRow("exclamation mark") << "secret!" << 4;
        QTest::newRow("space") << "my pass" << 4;
        QTest::newRow("accented letter") << QString::fromUtf8("caf\u00e9") << 4;
        QTest::newRow("between Z and a") << "ab_c" << 4;
        QTest::newRow("short and invalid") << "!" << 2;
    }
    void passwordRules()
    {
        QFETCH(QString, password);
        QFETCH(int, verdict);
        QCOMPARE(securityCode::validatePassword(password), verdict);
    }
};

QTEST_GUILESS_MAIN(TestAccess)
#include "test_access.moc"
