// The test kit's own checks, where a fault would let other tests pass unseen.

#include "tests/support/fixture.h"

#include <QCoreApplication>

class TestKit : public QObject
{
    Q_OBJECT

private slots:
    // A report of the error window or an end of the program that the test has not taken fails
    // the test when the watch goes; one taken does not.
    void failureWatchFailsOnWhatIsNotTaken_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing happened") << false << false << false;
        QTest::newRow("report taken") << true << false << true;
        QTest::newRow("end taken") << false << true << true;
        QTest::newRow("report left") << true << false << false;
        QTest::newRow("end left") << false << true << false;
    }
    void failureWatchFailsOnWhatIsNotTaken()
    {
        QFETCH(bool, report);
        QFETCH(bool, end);
        QFETCH(bool, taken);
        {
            testing::FailureWatch watch;
            if (report)
                errorForm(QStringLiteral("frmTest"), QStringLiteral("Form_Load"));
            if (end)
                QVERIFY_THROWS_EXCEPTION(ProgramEnded, platform::endProgram(3));
            if (taken) {
                QCOMPARE(watch.takePlaces(),
                         report ? QStringList{"frmTest.Form_Load"} : QStringList());
                QCOMPARE(watch.takeEnds(), end ? 1 : 0);
            } else if (report || end) {
                QEXPECT_FAIL("", "what the test has not taken fails it", Continue);
            }
        }
        QVERIFY2(!platform::setEndHandler(nullptr), "the end of the program is put back");
    }

    // The open-file dialog gets the queued names in order; at the end of the queue's helper the
    // queue is empty, and a name never asked for has failed the test.
    void openFileNamesAreAllAskedFor_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("asked");
        QTest::newRow("all asked for") << QStringList{"office.mdb", ""} << 2;
        QTest::newRow("one left") << QStringList{"office.mdb", "other.mdb"} << 1;
    }
    void openFileNamesAreAllAskedFor()
    {
        QFETCH(QStringList, names);
        QFETCH(int, asked);
        QStringList given;
        {
            testing::OpenFileNames queued(names);
            QString name;
            for (int i = 0; i < asked && platform::takeQueuedOpenFileName(&name); ++i)
                given << name;
            if (asked < names.size())
                QEXPECT_FAIL("", "a name the program never asked for fails the test", Continue);
        }
        QCOMPARE(given, names.mid(0, asked));
        QString name;
        QVERIFY2(!platform::takeQueuedOpenFileName(&name), "the queue is left empty");
    }
};

QTEST_GUILESS_MAIN(TestKit)
#include "test_kit.moc"
