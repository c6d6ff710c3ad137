#include "settings/iniCode.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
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

    void databaseLocationIsTakenFromTheProgramsFolder_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected"); // "{folder}" stands for the program's folder
        QTest::newRow("file name") << "office.mdb"
                                   << "{folder}/office.mdb";
        QTest::newRow("relative path") << "../shared/./office.mdb"
                                       << "{folder}/../shared/office.mdb";
        QTest::newRow("absolute path") << "/srv/office.mdb"
                                       << "/srv/office.mdb";
        QTest::newRow("server") << "postgresql://ann@db.example:5432/office"
                                << "postgresql://ann@db.example:5432/office";
        QTest::newRow("server, short scheme") << "Postgres://ann@db/office"
                                              << "Postgres://ann@db/office";
        QTest::newRow("empty") << ""
                               << "{folder}/tallyroll.mdb";
    }
    void databaseLocationIsTakenFromTheProgramsFolder()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QVERIFY(writeINIFile("default", "DatabaseLoc", written));
        if (expected.startsWith("{folder}"))
            expected = QDir::cleanPath(expected.replace("{folder}", m_dir->path()));
        QCOMPARE(databaseLocation(), expected);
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

    // The file as another editor may have saved it: with a byte-order mark, in UTF-16, with
    // Windows, Unix or old Macintosh line ends. Each is read as the same settings and written
    // back in its own form.
    void everyFormOfTheFileIsUnderstoodAndKept_data()
    {
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<QString>("encoding"); // "UTF-8", "UTF-16LE" or "UTF-16BE"
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("UTF-8, CR LF") << QByteArray() << "UTF-8"
                                      << "\r\n";
        QTest::newRow("UTF-8, CR") << QByteArray() << "UTF-8"
                                   << "\r";
        QTest::newRow("UTF-8 with BOM, LF") << QByteArray("\xEF\xBB\xBF") << "UTF-8"
                                            << "\n";
        QTest::newRow("UTF-8 with BOM, CR LF") << QByteArray("\xEF\xBB\xBF") << "UTF-8"
                                               << "\r\n";
        QTest::newRow("UTF-16LE, CR LF") << QByteArray("\xFF\xFE") << "UTF-16LE"
                                         << "\r\n";
        QTest::newRow("UTF-16LE, CR") << QByteArray("\xFF\xFE") << "UTF-16LE"
                                      << "\r";
        QTest::newRow("UTF-16BE, LF") << QByteArray("\xFE\xFF") << "UTF-16BE"
                                      << "\n";
    }
    void everyFormOfTheFileIsUnderstoodAndKept()
    {
        QFETCH(QByteArray, bom);
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnd);
        const auto form = [&](const QString& text) {
            QStringEncoder encoder(qPrintable(encoding));
            return bom + QByteArray(encoder(QString(text).replace("\n", lineEnd)));
        };
        writeFile(form("[default]\nDatabaseLoc=/data/B\u00FCro/office.mdb\n"
                       "[UserSettings]\nLeft=120\n"));

        QCOMPARE(readINIFile("default", "DatabaseLoc"),
                 QStringLiteral("/data/B\u00FCro/office.mdb"));
        QCOMPARE(readINIFile("UserSettings", "Left"), QStringLiteral("120"));
        QVERIFY(writeINIFile("default", "DatabaseLoc", "/data/Z\u00FCrich.mdb"));
        QVERIFY(writeINIFile("UserSettings", "Top", "45"));
        QVERIFY(writeINIFile("favorites", "FavoriteID1", "7"));
        QCOMPARE(fileText(),
                 form("[default]\nDatabaseLoc=/data/Z\u00FCrich.mdb\n"
                      "[UserSettings]\nLeft=120\nTop=45\n\n[favorites]\nFavoriteID1=7\n"));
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
