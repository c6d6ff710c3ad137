#include "settings/iniCode.h"
#include "tests/support/fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using namespace iniCode;

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;

    QByteArray fileText() const
    {
        QFile f(settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& text) const
    {
        QFile f(settingsFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        platform::setProgramFolder(m_dir->path());
    }
    void cleanup()
    {
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete m_dir;
        platform::setProgramFolder(QString());
    }

    void missingFileGetsDefaultsWrittenBack()
    {
        QCOMPARE(readINIFile("default", "DatabaseLoc"), m_dir->filePath("tallyroll.mdb"));
        for (const char* key : {"Left", "Top", "Height", "Width", "WindowState"})
            QVERIFY(!readINIFile("UserSettings", key).isEmpty());
        QCOMPARE(readINIFile("favorites", "FavoriteName3"), QString());

        const QByteArray text = fileText();
        QVERIFY(
            text.contains("[default]\nDatabaseLoc=" + m_dir->filePath("tallyroll.mdb").toUtf8()));
        QVERIFY(text.contains(
            "[UserSettings]\nLeft=0\nTop=0\nHeight=6030\nWidth=9540\nWindowState=0\n"));
        QVERIFY(text.contains("[favorites]\nFavoriteName3=\n"));
    }

    void placementDefaultsComeFromTheWindow()
    {
        auto previous = setPlacementProvider([](const QString& key) {
            return key == QLatin1String("Width") ? QStringLiteral("12000") : QStringLiteral("7");
        });
        QCOMPARE(readINIFile("UserSettings", "Width"), QStringLiteral("12000"));
        QCOMPARE(readINIFile("UserSettings", "Top"), QStringLiteral("7"));
        setPlacementProvider(previous);
        QCOMPARE(readINIFile("UserSettings", "Width"), QStringLiteral("12000")); // stored now
    }

    void emptyValueIsTreatedAsMissing()
    {
        writeFile("[default]\nDatabaseLoc=\n");
        QCOMPARE(readINIFile("default", "DatabaseLoc"), m_dir->filePath("tallyroll.mdb"));
        QVERIFY(fileText().contains("DatabaseLoc=" + m_dir->filePath("tallyroll.mdb").toUtf8()));
    }

    void unknownKeyGetsNothingAndWritesNothing()
    {
        QCOMPARE(readINIFile("default", "NoSuchKey"), QString());
        QVERIFY(!QFile::exists(settingsFilePath()));
        // Key names choose their default exactly, letter case included.
        QCOMPARE(readINIFile("default", "databaseloc"), QString());
    }

    void longValuesAreCutTo199()
    {
        const QString path = QString(250, QLatin1Char('x'));
        QVERIFY(writeINIFile("default", "DatabaseLoc", path));
        QCOMPARE(readINIFile("default", "DatabaseLoc"), path.left(199));
    }

    void writeKeepsOtherLinesAndReplacesTheKey()
    {
        writeFile(
            "; a comment\n[default]\nDatabaseLoc=/a.mdb\nOther=1\n[favorites]\nFavoriteID1=4\n");
        QVERIFY(writeINIFile("default", "DatabaseLoc", "/b.mdb"));
        QVERIFY(writeINIFile("favorites", "FavoriteID2", "9"));
        QCOMPARE(fileText(), QByteArray("; a comment\n[default]\nDatabaseLoc=/b.mdb\nOther=1\n"
                                        "[favorites]\nFavoriteID1=4\nFavoriteID2=9\n"));
        QCOMPARE(readINIFile("Favorites", "favoriteid1"),
                 QStringLiteral("4")); // names match in any case
    }

    void damagedFileIsReadWithoutHarm()
    {
        const char head[] =
            "\x00\xff\xfe garbage without equals\n=novalue\n[unclosed\nDatabaseLoc=/x\n";
        QByteArray junk(head, sizeof head - 1);
        junk += "[default]\r\nDatabaseLoc=/data/office.mdb\r\n\x01\x02\x03\n";
        writeFile(junk);
        QCOMPARE(readINIFile("default", "DatabaseLoc"), QStringLiteral("/data/office.mdb"));
        QVERIFY(writeINIFile("default", "Extra", "1"));
        QVERIFY(fileText().startsWith(QByteArray(head, sizeof head - 1)));
        QCOMPARE(readINIFile("default", "Extra"), QStringLiteral("1"));
    }

    void readOnlyFolderShowsErrorWritingAndReturnsEmpty()
    {
        testing::MessageRecorder boxes;
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
        // Permissions do not stop root; /proc takes no new files from anyone.
        if (QFileInfo(m_dir->path()).isWritable() || geteuid() == 0)
            platform::setProgramFolder(QStringLiteral("/proc"));
        QCOMPARE(readINIFile("default", "DatabaseLoc"), QString());
        QCOMPARE(boxes.texts(), QStringList{"Error Writing " + settingsFilePath()});
        QCOMPARE(boxes.shown.first().title, QStringLiteral("TallyrollLite"));
        QVERIFY(!writeINIFile("default", "DatabaseLoc", "/x"));
    }

    void readOnlyFileShowsErrorWriting()
    {
        writeFile("[default]\n");
        QFile::setPermissions(settingsFilePath(), QFile::ReadOwner);
        if (QFileInfo(settingsFilePath()).isWritable())
            QSKIP("this user writes into read-only files");
        testing::MessageRecorder boxes;
        QCOMPARE(readINIFile("UserSettings", "Left"), QString());
        QCOMPARE(boxes.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
