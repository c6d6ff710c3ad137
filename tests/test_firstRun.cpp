// An installed program: its files in the user's folders, the office's settings under them, and
// the first start without a database.
#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "security/clsMD5.h"
#include "settings/iniCode.h"
#include "store/schema.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

using testing::ModalDriver;

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}

QByteArray readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    const QDir root(folder);
    // The generic lambda takes itself as a parameter so it can recurse into each subfolder; every
    // file is recorded relative to the starting folder (for example "tallyroll/tallyroll.ini"),
    // and hidden entries are listed too so no dot-file escapes the check.
    const auto collect = [&](const auto& self, const QString& dir) -> void {
        const QDir d(dir);
        for (const QFileInfo& i :
             d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (i.isDir())
                self(self, i.filePath());
            else
                files << root.relativeFilePath(i.filePath());
        }
    };
    collect(collect, folder);
    // Sorting makes the result independent of directory listing order, so it can be compared
    // against a fixed list.
    files.sort();
    return files;
}

} // namespace

// Each test runs inside a fresh temporary home made in init; the XDG variables point the program's
// user, data and system settings folders into it, so no test touches the real user's files.
class TestFirstRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Installed by init as the platform clock with a step of 250, and reset in cleanup only after
    // the hooks are cleared.
    std::unique_ptr<testing::SteppingClock> m_clock;

    QString home(const QString& below) const { return QDir(m_home->path()).filePath(below); }
    // The user's own settings file sits under XDG_CONFIG_HOME.
    QString userFile() const { return home("config/tallyroll/tallyroll.ini"); }
    // The office's file sits under the first entry of XDG_CONFIG_DIRS.
    QString officeFile() const { return home("etc/tallyroll/tallyroll.ini"); }

    // Starts the program; false when it ended instead.
    static bool start()
    {
        // The program reports that it ended by throwing ProgramEnded; any other exception still
        // propagates and fails the test.
        try {
            globalCode::initialise();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    // Yields "first|last|level|password" for the matching row, such as
    // "System|Administrator|4|<hash>", or an empty string when the query fails or no row has that
    // abbreviation.
    static QString userRow(const QString& abbreviation)
    {
        QSqlQuery q(state().cnnMain.database());
        q.prepare("SELECT \"strFirstName\", \"strLastName\", \"bytSecurityLevel\", "
                  "\"strPassword\" FROM \"User Details\" WHERE \"strAbbreviation\" = ?");
        q.addBindValue(abbreviation);
        if (!q.exec() || !q.next())
            return QString();
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()}
            .join('|');
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home("data")));
        // etc is listed before etc2, which is the precedence
        // officeSettingsGiveWhatTheUsersFileLacks relies on.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home("etc") + ':' + home("etc2")));
        // Installed is the default layout; filesGoWhereTheLayoutSays overrides it per row.
        platform::setInstalledLayout(true);
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_clock = std::make_unique<testing::SteppingClock>(250);
        platform::setClock(m_clock.get());
    }

    void cleanup()
    {
        // The program is released first and the temporary home deleted last, after everything that
        // may still use paths inside it.
        globalCode::releaseProgram();
        m_boxes.reset();
        testing::resetHooks();
        m_clock.reset();
        m_home.reset();
    }

    // Where the files go: beside the program when it runs from its own folder, in the user's
    // folders when installed, whether or not the program's folder could be written.
    void filesGoWhereTheLayoutSays_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writableProgramFolder");
        QTest::addColumn<QString>("settingsFile");
        QTest::addColumn<QString>("database");
        QTest::newRow("own folder") << false << true << "program/tallyroll.ini"
                                    << "program/tallyroll.mdb";
        QTest::newRow("installed, program folder writable")
            << true << true << "config/tallyroll/tallyroll.ini"
            << "data/tallyroll/tallyroll.mdb";
        QTest::newRow("installed, program folder read-only")
            << true << false << "config/tallyroll/tallyroll.ini"
            << "data/tallyroll/tallyroll.mdb";
    }
    void filesGoWhereTheLayoutSays()
    {
        QFETCH(bool, installed);
        QFETCH(bool, writableProgramFolder);
        QFETCH(QString, settingsFile);
        QFETCH(QString, database);
        platform::setInstalledLayout(installed);
        // In the read-only row the program folder is an unwritable folder elsewhere, yet
        // home("program") is still created below so filesBelow always has a real folder to list.
        const QString program =
            writableProgramFolder ? home("program") : testing::unwritableFolder(m_home->path());
        QDir().mkpath(home("program"));
        platform::setProgramFolder(program);

        QCOMPARE(iniCode::settingsFilePath(), home(settingsFile));
        QCOMPARE(iniCode::databaseLocation(), home(database));
        QVERIFY(iniCode::writeINIFile("UserSettings", "Left", "15"));
        QCOMPARE(iniCode::readINIFile("UserSettings", "Left"), QString("15"));
        QVERIFY(QFileInfo::exists(home(settingsFile)));
        QCOMPARE(m_boxes->texts(), QStringList());
        // Only installed layouts must leave the program folder empty; in "own folder" the settings
        // file belongs there.
        if (installed)
            QCOMPARE(filesBelow(home("program")), QStringList());
    }

    // The office's settings files give what the user's own file does not; the user's file wins,
    // the first system folder before the next, and the built-in defaults come last without being
    // written into the user's file.
    void officeSettingsGiveWhatTheUsersFileLacks()
    {
        // The first system folder gives DefaultPassword 2468 and the second gives 1357; expecting
        // 2468 shows the first folder wins, while SmtpSender exists only in the second and still
        // comes through.
        writeText(officeFile(), "[default]\nDatabaseLoc=postgresql://tally@db.office:5432/hours\n"
                                "SmtpServer=smtp://mail.office:25\nDefaultPassword=2468\n");
        writeText(home("etc2/tallyroll/tallyroll.ini"),
                  "[default]\nDefaultPassword=1357\nSmtpSender=hours@office\n");
        const QByteArray own = "[default]\nSmtpServer=smtp://my.relay:587\n";
        writeText(userFile(), own);

        QCOMPARE(iniCode::databaseLocation(), QString("postgresql://tally@db.office:5432/hours"));
        // The user's relay overrides the office's SmtpServer.
        QCOMPARE(iniCode::readINIFile("default", "SmtpServer"), QString("smtp://my.relay:587"));
        QCOMPARE(iniCode::readINIFile("default", "DefaultPassword"), QString("2468"));
        QCOMPARE(iniCode::readINIFile("default", "SmtpSender"), QString("hours@office"));
        // SupportEmail is in none of the three files, so it comes from the built-in defaults.
        QCOMPARE(iniCode::readINIFile("default", "SupportEmail"),
                 QString("support@velquor.example"));
        QCOMPARE(iniCode::peekINIFile("default", "DefaultPassword"), QString("2468"));
        // Reading must not copy office values or defaults into the user's file; it stays byte for
        // byte as written.
        QCOMPARE(readText(userFile()), own);

        // A value set at the desk is the desk's from then on.
        QVERIFY(iniCode::writeINIFile("default", "DatabaseLoc", home("mine.mdb")));
        QCOMPARE(iniCode::databaseLocation(), home("mine.mdb"));
        // Writing the user's own location leaves the office file untouched, still naming db.office
        // once.
        QCOMPARE(readText(officeFile()).count("db.office"), 1);
    }

    // The first start without a database asks what to do, and each answer does what it says.
    void firstStartOffersThreeChoices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("create") << "cmdCreate";
        QTest::newRow("open") << "cmdOpen";
        QTest::newRow("quit") << "cmdQuit";
    }
    void firstStartOffersThreeChoices()
    {
        QFETCH(QString, button);
        // With the program folder unwritable, the default database is expected under the data
        // folder.
        platform::setProgramFolder(testing::unwritableFolder(m_home->path()));
        const QString defaultDatabase = home("data/tallyroll/tallyroll.mdb");
        const QString existing = home("office/hours.mdb");
        QDir().mkpath(home("office"));
        {
            // A scratch state builds a real database at the existing path and closes it before
            // start, so the "open" answer has a valid file to pick.
            ProgramState scratch;
            schema::createDatabase(scratch.cnnMain, existing);
            scratch.cnnMain.close();
        }
        // Answers the file dialog that "open" raises; the other rows never consume it.
        platform::queueOpenFileName(existing);

        testing::EndRecorder ends;
        // When frmFirstRun appears, the driver checks that the row's button is enabled and clicks
        // it.
        ModalDriver choose("frmFirstRun", [&](QWidget* dialog) {
            QPushButton* pressed = testing::child<QPushButton>(dialog, button);
            QVERIFY(pressed->isEnabled());
            pressed->click();
        });
        const bool started = start();
        // The dialog must have appeared in every row, whatever the answer.
        QVERIFY(choose.acted());

        // Quitting ends the program exactly once and leaves neither a database nor a user settings
        // file behind.
        if (button == "cmdQuit") {
            QVERIFY(!started);
            QCOMPARE(ends.ends, 1);
            QVERIFY(!QFileInfo::exists(defaultDatabase));
            QVERIFY(!QFileInfo::exists(userFile()));
            return;
        }
        QVERIFY(started);
        QCOMPARE(ends.ends, 0);
        QVERIFY(globalCode::mainWindow());
        QVERIFY(state().cnnMain.isOpen());
        if (button == "cmdCreate") {
            QCOMPARE(state().cnnMain.location(), defaultDatabase);
            // Creating seeds an ADM user whose password column holds clsMD5's hash of "8461", not
            // the plain text, and shows one message naming the new database's path.
            QCOMPARE(userRow("ADM"), "System|Administrator|4|" + clsMD5().MD5("8461"));
            QCOMPARE(m_boxes->texts().size(), 1);
            QVERIFY(m_boxes->texts().first().contains(defaultDatabase));
        } else {
            QCOMPARE(state().cnnMain.location(), existing);
            // Opening stores the chosen path as DatabaseLoc in the user's file and never creates
            // the default database.
            QVERIFY(readText(userFile()).contains("DatabaseLoc=" + existing.toUtf8()));
            QVERIFY(!QFileInfo::exists(defaultDatabase));
        }
    }

    // A location that was set and is gone is an error, as for a program run from its folder;
    // so is a program that has its database already: no question either way.
    void aSetLocationIsNoFirstStart()
    {
        // The user's file names a database that does not exist.
        writeText(userFile(),
                  "[default]\nDatabaseLoc=" + QFile::encodeName(home("gone.mdb")) + "\n");
        testing::FailureWatch watch;
        // A no-op driver, present only to prove that the dialog never appeared.
        ModalDriver choose("frmFirstRun", [](QWidget*) {});
        QVERIFY(!start());
        QVERIFY(!choose.acted());
        // The missing database is reported once from globalCode.initialise, the program ends once,
        // and no empty database is created in its place.
        QCOMPARE(watch.takePlaces(), QStringList{"globalCode.initialise"});
        QCOMPARE(watch.takeEnds(), 1);
        QVERIFY(!QFileInfo::exists(home("gone.mdb")));
    }
};

TR_WIDGETS_TEST_MAIN(TestFirstRun)
#include "test_firstRun.moc"
