#include "settings/iniCode.h"
#include "tests/support/fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace iniCode;

namespace {

// The test program doubles as a reader and writer of settings, run by the tests as processes of
// their own:
//   test_settings --settings-writer [--as-another-user] <folder> <section> key=value|key...
// It waits until the folder holds a settings file, so that several writers started together
// begin together, then writes each key=value and reads each bare key (printing its value on a
// line of standard output), in turn, and ends with 0 when every write succeeded. Message boxes
// go to standard error; memory is limited to 1 GiB (not under AddressSanitizer), so that a reader
// that never stops fails.
// --as-another-user runs it as a user who may not write into files and folders the test made
// read-only: nobody when the tests run as root.
constexpr char WriterOption[] = "--settings-writer";

bool becomeAnotherUser()
{
    if (geteuid() != 0)
        return true;
    constexpr uid_t Nobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(Nobody) == 0 && setuid(Nobody) == 0;
}

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a limit on the
// address space would stop every sanitized writer at its start; there the test's own time limit
// catches a reader that never stops.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LimitAddressSpace = false;
#else
constexpr bool LimitAddressSpace = true;
#endif
#else
constexpr bool LimitAddressSpace = true;
#endif

int settingsWriter(int argc, char** argv)
{
    if (LimitAddressSpace) {
        const rlimit memory{1024L * 1024 * 1024, 1024L * 1024 * 1024};
        setrlimit(RLIMIT_AS, &memory);
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    if (args.value(0) == QLatin1String("--as-another-user")) {
        args.removeFirst();
        if (!becomeAnotherUser()) {
            qWarning("cannot run as another user");
            return 3;
        }
    }
    if (args.size() < 2)
        return 2;
    platform::setProgramFolder(args.takeFirst());
    const QString section = args.takeFirst();

    const QString ready = QDir(platform::programFolder())
                              .filePath(QString::number(QCoreApplication::applicationPid()) +
                                        QStringLiteral(".ready"));
    if (!QFile::exists(settingsFilePath())) {
        QFile(ready).open(QIODevice::WriteOnly);
        QDeadlineTimer deadline(60000);
        while (!QFile::exists(settingsFilePath()) && !deadline.hasExpired())
            QThread::msleep(1);
        QFile::remove(ready);
    }
    QTextStream out(stdout);
    for (const QString& pair : std::as_const(args)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            out << readINIFile(section, pair) << Qt::endl;
        else if (!writeINIFile(section, pair.left(eq), pair.mid(eq + 1)))
            return 1;
    }
    return 0;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;

    QByteArray fileText() const
    {
        QFile f(settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts the settings writer of this program as a process of its own.
    static std::unique_ptr<QProcess> startWriter(const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QCoreApplication::applicationFilePath(),
                       QStringList{QString::fromLatin1(WriterOption)} + args);
        return process;
    }
    static bool finished(QProcess& process, int timeoutMs = 120000)
    {
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

    // A value holding line breaks (a favourite's name typed by a user) stays one value: it can
    // never add a line, a key or a section to the file.
    void lineBreaksInAValueAddNoLines()
    {
        writeFile("[default]\nDatabaseLoc=/a.mdb\n");
        QVERIFY(writeINIFile("favorites", "FavoriteName1",
                             "Site\r\n[default]\nDatabaseLoc=/other.mdb\rx"));
        QCOMPARE(readINIFile("default", "DatabaseLoc"), QStringLiteral("/a.mdb"));
        QCOMPARE(readINIFile("favorites", "FavoriteName1"),
                 QStringLiteral("Site  [default] DatabaseLoc=/other.mdb x"));
        QCOMPARE(fileText(),
                 QByteArray("[default]\nDatabaseLoc=/a.mdb\n\n[favorites]\n"
                            "FavoriteName1=Site  [default] DatabaseLoc=/other.mdb x\n"));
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

    // Three programs writing at once, each its own keys: every value written is kept.
    void concurrentWritersLoseNothing()
    {
        constexpr int Writers = 3;
        constexpr int Keys = 300;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < Writers; ++w) {
            QStringList args{m_dir->path(), "concurrent"};
            for (int k = 0; k < Keys; ++k)
                args << QStringLiteral("w%1k%2=%3").arg(w).arg(k).arg(w * Keys + k);
            writers.push_back(startWriter(args));
        }
        // All of them started and waiting: let them go together.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(m_dir->path()).entryList({"*.ready"}, QDir::Files).size(),
                                  Writers, 60000);
        writeFile("[concurrent]\n");
        for (auto& writer : writers) {
            const bool ok = finished(*writer);
            const QByteArray errors = writer->readAllStandardError();
            QVERIFY2(ok, errors.constData());
            QCOMPARE(errors, QByteArray());
        }
        int kept = 0;
        for (int w = 0; w < Writers; ++w)
            for (int k = 0; k < Keys; ++k)
                if (readINIFile("concurrent", QStringLiteral("w%1k%2").arg(w).arg(k)) ==
                    QString::number(w * Keys + k))
                    ++kept;
        QCOMPARE(kept, Writers * Keys);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"tallyroll.ini"});
    }

    // A shared installation: the program's folder takes no new files from this user, but the
    // settings file may be written. It is written in place.
    void writableFileInAReadOnlyFolderIsWrittenInPlace()
    {
        writeFile("[default]\r\nDatabaseLoc=/data/office.mdb\r\n");
        QVERIFY(QFile::setPermissions(
            settingsFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup |
                                                         QFile::ReadOther | QFile::ExeOther));
        auto writer =
            startWriter({"--as-another-user", m_dir->path(), "UserSettings", "Left=15", "Top=30"});
        const bool ok = finished(*writer);
        const QByteArray errors = writer->readAllStandardError();
        QVERIFY2(ok, errors.constData());
        QCOMPARE(errors, QByteArray());
        QCOMPARE(fileText(), QByteArray("[default]\r\nDatabaseLoc=/data/office.mdb\r\n\r\n"
                                        "[UserSettings]\r\nLeft=15\r\nTop=30\r\n"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"tallyroll.ini"});
    }

    // A settings file that is not a regular file, or is too large to be one, is neither read
    // nor written: the program does not wait on a pipe or read a device without end.
    void onlyARegularFileOfSaneSizeIsUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("device") << "device";
        QTest::newRow("over a mebibyte") << "large";
    }
    void onlyARegularFileOfSaneSizeIsUsed()
    {
        QFETCH(QString, kind);
        const QString path = settingsFilePath();
        if (kind == "fifo") {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            writeFile("[default]\nDatabaseLoc=/data/office.mdb\n" +
                      QByteArray("; padding\n").repeated(110 * 1024));
        }
        const QFileInfo before(path);
        auto reader = startWriter({m_dir->path(), "default", "DatabaseLoc"});
        const bool ok = finished(*reader, 20000);
        const QByteArray errors = reader->readAllStandardError();
        QVERIFY2(ok, errors.constData());
        QCOMPARE(reader->readAllStandardOutput(), QByteArray("\n"));
        QCOMPARE(QString::fromUtf8(errors), "TallyrollLite: Error Writing " + path + "\n");
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isFile(), before.isFile());
        QCOMPARE(after.size(), before.size());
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
        // Permissions do not stop root; a file of the kernel's own, reached through a link,
        // takes no writes from anyone.
        if (QFileInfo(settingsFilePath()).isWritable() || geteuid() == 0) {
            QVERIFY(QFile::remove(settingsFilePath()));
            QVERIFY(QFile::link("/proc/version", settingsFilePath()));
        }
        const QByteArray before = fileText();
        QVERIFY(!before.isEmpty());
        testing::MessageRecorder boxes;
        QCOMPARE(readINIFile("UserSettings", "Left"), QString());
        QCOMPARE(boxes.texts(), QStringList{"Error Writing " + settingsFilePath()});
        QCOMPARE(fileText(), before);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], WriterOption) == 0)
        return settingsWriter(argc, argv);
    QCoreApplication app(argc, argv);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_settings.moc"
