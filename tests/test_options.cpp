// The options screen, opened by the real main window's navigation on a fresh office: the
// database location and its checks, Browse, the dated backup (online, checked, never over
// another day's backup), clearing the logins, and who may export every record.

#include "admin/gui/frmOptions.h"
#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "help/gui/HelpWindow.h"
#include "records/program_state.h"
#include "settings/iniCode.h"
#include "store/schema.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using testing::child;
using testing::ModalDriver;
using testing::TestOffice;

namespace {

// A clock on a fixed day.
class DayClock : public platform::Clock
{
public:
    explicit DayClock(const QDate& day)
        : m_day(day)
    {}
    QDateTime now() const override { return QDateTime(m_day, QTime(10, 0)); }

private:
    QDate m_day;
};

const QString FileTypeError = "You have not selected a valid database file, Please Reselect";
const QString LocationError = "Database Location Invalid, Please Reselect";
const QString DatabaseError =
    "ERROR: The database you selected does not appear to be valid, please reselect";
const QString IniError =
    "ERROR: tallyroll.ini file could not be written to, database location not updated";
const QString SomeoneLoggedIn = "It appears that someone is logged into the Tallyroll Lite "
                                "program, make sure everyone is logged out before backing up";

// The result of PRAGMA integrity_check on an SQLite file ("ok" when sound).
QString integrityOf(const QString& path)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    if (result.isEmpty())
        result = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return result;
}

// Runs statements on an SQLite file through the engine itself.
void sqliteExec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

// The files of a folder, by name.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The tables a pg_restore lists in a dump; empty when it cannot read it.
QString dumpListing(const QString& dump)
{
    QProcess restore;
    restore.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), dump});
    if (!restore.waitForFinished(60000) || restore.exitCode() != 0)
        return QString();
    return QString::fromUtf8(restore.readAllStandardOutput());
}

// A program of that name on the search path that fails; the path is put back as it leaves.
class FailingProgram
{
public:
    explicit FailingProgram(const QString& name)
        : m_path(qgetenv("PATH"))
    {
        const QString script = QDir(m_dir.path()).filePath(name);
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\necho 'damaged archive' >&2\nexit 1\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~FailingProgram() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// The python interpreter that can read workbooks (python3-openpyxl).
QString workbookReader()
{
    for (const QString& candidate : {QStandardPaths::findExecutable("python3", {"/usr/bin"}),
                                     QStandardPaths::findExecutable("python3")}) {
        if (!candidate.isEmpty() && QProcess::execute(candidate, {"-c", "import openpyxl"}) == 0)
            return candidate;
    }
    return QString();
}

// A workbook as python3-openpyxl reads it back: each sheet in order with its rows.
QJsonArray readWorkbook(const QString& path)
{
    const char* const script = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
def cell(v):
    if isinstance(v, datetime.datetime): return 'date:' + v.date().isoformat()
    return v
out = []
for sheet in book.worksheets:
    rows = [[cell(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    out.append({'name': sheet.title, 'rows': rows})
print(json.dumps(out))
)";
    QProcess python;
    python.start(workbookReader(), {"-c", script, path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    std::unique_ptr<testing::FailureWatch> m_watch;
    std::unique_ptr<DayClock> m_clock;
    QStringList m_serverDatabases; // made by a test, dropped afterwards
    qint32 m_admin = 0;

    frmMDIMain& main() { return *globalCode::mainWindow(); }
    QWidget* screen()
    {
        QWidget* opened = main().openedScreen("Options");
        if (!opened)
            qFatal("the options screen is not open");
        return opened;
    }
    QLineEdit* locationBox() { return child<QLineEdit>(screen(), "txtDatabaseLocation"); }
    QPushButton* button(const char* name) { return child<QPushButton>(screen(), name); }
    QString storedLocation() { return iniCode::peekINIFile("default", "DatabaseLoc"); }

    void open()
    {
        main().doNavigation("Options");
        QVERIFY(main().openedScreen("Options"));
    }

    void logIn(int level)
    {
        const qint32 user =
            level == 4 ? m_admin : m_office->insertUser("Lee", "Level", "LL", level);
        m_office->insertLogin(user);
        state().usrCurrent.loadUser(user);
        main().enableToolBar();
    }

    // A second database on the engine under test, holding one project of that number.
    QString otherDatabase(const QString& name, const QString& projectNumber)
    {
        QString location;
        if (testing::onPostgreSQL()) {
            QUrl server(qEnvironmentVariable("TALLYROLL_TEST_PG"));
            server.setPath(QStringLiteral("/tr_options_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(name));
            location = server.toString();
            m_serverDatabases << location;
        } else {
            location = QDir(m_office->folder()).filePath(name + ".mdb");
        }
        Connection made;
        schema::createDatabase(
            made, location, schema::PasswordColumn::Included,
            {{"INSERT INTO \"Project Details\" (\"strProjectNumber\", \"strProjectName\", "
              "\"strCustomer\", \"datCreated\", \"datClosed\", \"lngCreatedByID\", "
              "\"lngManagerID\", \"curBudgetLabour\", \"curBudgetMaterial\", "
              "\"curBudgetTravel\") VALUES (?, 'Elsewhere', '', ?, ?, 0, 0, 0, 0, 0)",
              {projectNumber, QDate(2026, 1, 5), QDate(1900, 1, 1)}}});
        return location;
    }

    // The project numbers the program reads through its own connection and commands.
    QStringList projectNumbers()
    {
        QStringList numbers;
        Recordset rs = globalCode::getRecordset(state().commands.cmdProjectsByID);
        for (; !rs.eof(); rs.moveNext())
            numbers << rs.value("strProjectNumber").toString();
        return numbers;
    }

    void setToday(const QDate& day)
    {
        m_clock = std::make_unique<DayClock>(day);
        platform::setClock(m_clock.get());
    }

    // Presses Backup Database and answers its question with Yes; returns the boxes shown after it.
    QList<platform::MessageBoxRequest> backUp()
    {
        m_boxes->shown.clear();
        m_boxes->answers.enqueue(platform::Answer::Yes);
        button("btnBackupDatabase")->click();
        return m_boxes->shown.mid(1);
    }

    // Where today's backup of the office's database goes: the file's path (SQLite) or the
    // database's name beside the settings file (PostgreSQL), with the dated digits.
    QString backupStem()
    {
        if (testing::onPostgreSQL())
            return QDir(m_office->folder()).filePath(QUrl(m_office->location()).path().mid(1));
        return QDir(m_office->folder()).filePath("tallyroll");
    }
    QString extension() { return testing::onPostgreSQL() ? ".dump" : ".mdb"; }

    // Whether a backup is whole: an SQLite copy passes the integrity check and opens as one of the
    // program's databases; a dump lists the tables when read back.
    void verifyBackup(const QString& copy)
    {
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
        if (testing::onPostgreSQL()) {
            const QString listing = dumpListing(copy);
            QVERIFY2(listing.contains("TABLE public Times"), qPrintable(listing));
            QVERIFY(listing.contains("TABLE public User Details"));
            return;
        }
        QCOMPARE(integrityOf(copy), QStringLiteral("ok"));
        Connection opened;
        opened.open(copy);
        QVERIFY(opened.isOpen());
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        setToday(QDate(2003, 3, 5));
        if (!testing::engineAvailable())
            return;
        m_admin = m_office->insertUser("System", "Administrator", "ADM", 4);
        m_office->insertProject("A-100", "Alpha");
        globalCode::initialise();
        open();
    }

    void cleanup()
    {
        globalCode::releaseProgram();
        m_watch.reset();
        m_boxes.reset();
        for (const QString& location : std::as_const(m_serverDatabases))
            schema::dropPostgreSQLDatabase(location);
        m_serverDatabases.clear();
        m_office.reset();
        platform::setClock(nullptr);
        testing::resetHooks();
    }

    void screenAsDesigned()
    {
        TR_REQUIRE_ENGINE();
        QWidget* w = screen();
        QCOMPARE(w->objectName(), QStringLiteral("frmOptions"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Options"));
        QVERIFY(w->isWindow());
        QVERIFY(!w->isModal());
        QCOMPARE(w->parentWidget(), &main());
        QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(locationBox()->text(), m_office->location());
        QCOMPARE(locationBox()->toolTip(),
                 QStringLiteral("Location of the database containing the process maps"));
        // Every button: caption with its access key, tool tip.
        const QList<std::array<QString, 3>> buttons{
            {"btnBrowseDatabase", "&Browse...", ""},
            {"btnOK", "&OK", "Click to accept changes"},
            {"btnExit", "E&xit", "Click to exit"},
            {"btnHelp", "&Help", ""},
            {"btnClearLoggedInUsers", "&Clear Logged in Users",
             "Click to clear any logged in users"},
            {"btnBackupDatabase", "&Backup Database", "Click to back up your database"},
            {"btnExportAll", "&Export All Records", ""},
        };
        for (const auto& [name, caption, tip] : buttons) {
            QPushButton* b = button(qPrintable(name));
            QCOMPARE(b->text(), caption);
            if (name != "btnExportAll")
                QCOMPARE(b->toolTip(), tip);
        }
        QVERIFY(button("btnOK")->isDefault());
        // A screen reader names the box by its label; Tab walks the screen in reading order.
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Backend Database Location"));
        QCOMPARE(child<QLabel>(w, "Label1")->buddy(), locationBox());
        QCOMPARE(locationBox()->accessibleName(), QStringLiteral("Backend Database Location"));
        const QStringList order{"txtDatabaseLocation",
                                "btnBrowseDatabase",
                                "btnBackupDatabase",
                                "btnClearLoggedInUsers",
                                "btnExportAll",
                                "btnOK",
                                "btnExit",
                                "btnHelp"};
        QWidget* at = locationBox();
        for (int i = 1; i < order.size(); ++i) {
            at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus))
                at = at->nextInFocusChain();
            QCOMPARE(at->objectName(), order.at(i));
        }
    }

    void helpAndExit()
    {
        TR_REQUIRE_ENGINE();
        button("btnHelp")->click();
        auto* help = screen()->findChild<HelpWindow*>();
        QVERIFY(help);
        QCOMPARE(help->browser()->source().toString(), QStringLiteral("qrc:/help/options.html"));
        const QPointer<QWidget> options = screen();
        button("btnExit")->click();
        QTRY_VERIFY(!options);
    }

    // OK refuses a location without touching the database in use or the settings file.
    void okRefuses_data()
    {
        QTest::addColumn<QString>("typed"); // {folder} stands for the office's folder
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("MDB in capitals")
            << "{folder}/tallyroll.MDB" << FileTypeError << "File Type Error";
        QTest::newRow("another ending")
            << "{folder}/tallyroll.db" << FileTypeError << "File Type Error";
        QTest::newRow("four characters") << ".mdb" << LocationError << "File Location Error";
        QTest::newRow("empty") << "" << LocationError << "File Location Error";
        QTest::newRow("missing file")
            << "{folder}/missing.mdb" << DatabaseError << "Database Error";
        QTest::newRow("lacks a table")
            << "{folder}/partial.mdb" << DatabaseError << "Database Error";
        QTest::newRow("not a database")
            << "{folder}/tallyroll.ini.mdb" << DatabaseError << "Database Error";
        QTest::newRow("unreachable server")
            << "postgresql://nobody@127.0.0.1:1/none" << DatabaseError << "Database Error";
        QTest::newRow("password in location")
            << "postgresql://ann:s3cret@127.0.0.1:5432/office"
            << "The database location must not hold a password. Put it in ~/.pgpass or let the "
               "server authenticate you."
            << "Database Error";
    }
    void okRefuses()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        const QString folder = m_office->folder();
        sqliteExec(folder + "/partial.mdb",
                   "CREATE TABLE \"Project Details\" (\"lngProjectID\" INTEGER PRIMARY KEY); "
                   "CREATE TABLE \"User Details\" (\"lngUserID\" INTEGER PRIMARY KEY);");
        QFile notADatabase(folder + "/tallyroll.ini.mdb");
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write("[default]\nDatabaseLoc=x\n");
        notADatabase.close();
        const QStringList filesBefore = filesIn(folder);
        const quint64 generation = state().cnnMain.generation();

        typed.replace("{folder}", folder);
        locationBox()->setText(typed);
        QTest::keyClick(locationBox(), Qt::Key_Return); // Enter presses OK
        QCOMPARE(m_boxes->texts(), QStringList{message});
        QCOMPARE(m_boxes->shown.first().title, caption);
        QVERIFY(!m_boxes->texts().first().contains("s3cret"));
        // Nothing changed: the same open connection, the settings, no file made.
        QVERIFY(state().cnnMain.isOpen());
        QCOMPARE(state().cnnMain.generation(), generation);
        QCOMPARE(state().strConnectionString, m_office->location());
        QCOMPARE(storedLocation(), m_office->location());
        QCOMPARE(filesIn(folder), filesBefore);
        QCOMPARE(projectNumbers(), QStringList{"A-100"});
        QCOMPARE(locationBox()->text(), typed);
    }

    void okWithTheLocationUnchangedDoesNothing()
    {
        TR_REQUIRE_ENGINE();
        const quint64 generation = state().cnnMain.generation();
        button("btnOK")->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(state().cnnMain.generation(), generation);
        QVERIFY(state().cnnMain.isOpen());
    }

    // A location that passes the checks is used at once and kept for the next start; a second OK
    // with the same text switches again.
    void okSwitchesToTheNewDatabase()
    {
        TR_REQUIRE_ENGINE();
        const QString other = otherDatabase("second", "Z-900");
        locationBox()->setText(other);
        button("btnOK")->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(storedLocation(), other);
        QCOMPARE(state().strConnectionString, other);
        QVERIFY(state().cnnMain.isOpen());
        QCOMPARE(projectNumbers(), QStringList{"Z-900"});
        const quint64 generation = state().cnnMain.generation();
        button("btnOK")->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(state().cnnMain.generation(), generation + 1);
        QCOMPARE(projectNumbers(), QStringList{"Z-900"});
        // Navigation works on the new database.
        QVERIFY(main().openedScreen("Options"));
    }

    void unwritableSettingsKeepTheOldDatabase()
    {
        TR_REQUIRE_ENGINE();
        const QString other = otherDatabase("third", "Z-901");
        const quint64 generation = state().cnnMain.generation();
        platform::setProgramFolder(testing::unwritableFolder(m_office->folder()));
        locationBox()->setText(other);
        button("btnOK")->click();
        QStringList texts = m_boxes->texts();
        QVERIFY(texts.contains(IniError));
        QCOMPARE(m_boxes->shown.last().title, QStringLiteral("Error Writing INI File"));
        texts.removeIf([](const QString& t) { return t.startsWith("Error Writing "); });
        QCOMPARE(texts, QStringList{IniError});
        QCOMPARE(state().cnnMain.generation(), generation);
        QCOMPARE(state().strConnectionString, m_office->location());
        QCOMPARE(projectNumbers(), QStringList{"A-100"});
    }

    // Browse starts in the folder of the location shown and offers database files first; the
    // name chosen only fills the box.
    void browseFillsTheBoxOnly()
    {
        TR_REQUIRE_ENGINE();
        const QString folder = QDir(m_office->folder()).filePath("data");
        QVERIFY(QDir().mkpath(folder));
        locationBox()->setText(folder + "/office.mdb");
        QString startedIn;
        QStringList filters;
        ModalDriver dialog(frmOptions::openDialogName(), [&](QWidget* w) {
            auto* files = qobject_cast<QFileDialog*>(w);
            QVERIFY(files);
            startedIn = files->directory().absolutePath();
            filters = files->nameFilters();
            files->reject();
        });
        button("btnBrowseDatabase")->click();
        QVERIFY(dialog.acted());
        QCOMPARE(startedIn, QDir(folder).absolutePath());
        QCOMPARE(filters, (QStringList{"Database Files (*.mdb)", "All Files (*.*)"}));
        QCOMPARE(locationBox()->text(), folder + "/office.mdb"); // cancelled: unchanged

        testing::OpenFileNames chosen{{"/elsewhere/chosen.mdb"}};
        button("btnBrowseDatabase")->click();
        QCOMPARE(locationBox()->text(), QStringLiteral("/elsewhere/chosen.mdb"));
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(storedLocation(), m_office->location());
        QCOMPARE(state().strConnectionString, m_office->location());
    }

    // The dated name, and a name that another day's backup holds (11 January and 1 November
    // give the same digits): that backup is kept and today's gets a name of its own.
    void backupNames_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("existingMadeOn"); // a file already under the dated name
        QTest::addColumn<QString>("expected");     // the name after the stem
        QTest::newRow("5 March 2003") << QDate(2003, 3, 5) << QDate() << "532003";
        QTest::newRow("25 December 2003") << QDate(2003, 12, 25) << QDate() << "25122003";
        QTest::newRow("1 November after 11 January")
            << QDate(2003, 11, 1) << QDate(2003, 1, 11) << "1112003_2003-11-01";
        QTest::newRow("11 January after 1 November")
            << QDate(2004, 1, 11) << QDate(2003, 11, 1) << "1112004_2004-01-11";
        QTest::newRow("again the same day")
            << QDate(2003, 11, 1) << QDate(2003, 11, 1) << "1112003";
    }
    void backupNames()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(QDate, today);
        QFETCH(QDate, existingMadeOn);
        QFETCH(QString, expected);
        setToday(today);
        const QString stem = backupStem();
        const QString dated = stem + QString::number(today.day()) + QString::number(today.month()) +
                              QString::number(today.year()) + extension();
        if (existingMadeOn.isValid()) {
            QFile older(dated);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("the older backup");
            QVERIFY(older.flush());
            QVERIFY(older.setFileTime(QDateTime(existingMadeOn, QTime(9, 0)),
                                      QFileDevice::FileModificationTime));
        }
        QStringList expectedFiles = filesIn(m_office->folder());
        const auto shown = backUp();
        const QString copy = stem + expected + extension();
        expectedFiles << QFileInfo(copy).fileName();
        expectedFiles.removeDuplicates();
        expectedFiles.sort();
        QCOMPARE(shown.size(), 1);
        QString message = "Your database has been backed up to \n" + QDir::toNativeSeparators(copy);
        if (copy != dated)
            message += "\n\n" + QDir::toNativeSeparators(dated) +
                       " holds the backup of another day, which was kept.";
        QCOMPARE(shown.first().text, message);
        verifyBackup(copy);
        if (copy != dated) {
            QFile older(dated);
            QVERIFY(older.open(QIODevice::ReadOnly));
            QCOMPARE(older.readAll(), QByteArray("the older backup"));
        }
        // Nothing else is left beside it, and the program's connection stayed open.
        QCOMPARE(filesIn(m_office->folder()), expectedFiles);
        QVERIFY(state().cnnMain.isOpen());
    }

    void backupAsksFirst()
    {
        TR_REQUIRE_ENGINE();
        const QStringList before = filesIn(m_office->folder());
        m_boxes->answers.enqueue(platform::Answer::No);
        button("btnBackupDatabase")->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Database Backup Warning"));
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(m_boxes->shown.first().text,
                 QStringLiteral("This will back up the Microsoft Access database that contains "
                                "all of Tallyroll Lite data. \nIt will be backed up to the same "
                                "directory that your current database is in and the file name "
                                "appended with todays date. \nAre you sure you want to do this?"));
        QCOMPARE(filesIn(m_office->folder()), before);

        state().cnnMain.close();
        m_boxes->shown.clear();
        button("btnBackupDatabase")->click();
        QCOMPARE(m_boxes->texts(), QStringList{"No Valid Database to backup"});
        QCOMPARE(filesIn(m_office->folder()), before);
    }

    // Other desks go on writing while the copy is made: the copy is whole, and the writing desk
    // was not stopped.
    void backupWhileAnotherDeskWrites()
    {
        TR_REQUIRE_ENGINE();
        const qint32 project = m_office->insertProject("W-1", "Written");
        const Location where = Location::parse(m_office->location());
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::atomic<bool> failed{false};
        std::thread writer([&] {
            const QString name = QStringLiteral("writer");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(
                    where.engine == Engine::SQLite ? "QSQLITE" : "QPSQL", name);
                if (where.engine == Engine::SQLite) {
                    db.setDatabaseName(where.path);
                    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=20000");
                } else {
                    db.setHostName(where.host);
                    db.setPort(where.port);
                    db.setUserName(where.user);
                    db.setDatabaseName(where.database);
                }
                if (!db.open()) {
                    failed = true;
                } else {
                    QSqlQuery insert(db);
                    insert.prepare("INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
                                   "\"memDescription\", \"datDate\", \"dblHours\", "
                                   "\"blnInvoiced\") VALUES (?, 1, 'written', '2003-03-05', 1, "
                                   "FALSE)");
                    while (!stop) {
                        insert.bindValue(0, project);
                        if (!insert.exec()) {
                            failed = true;
                            break;
                        }
                        ++written;
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        const auto joined = qScopeGuard([&] {
            stop = true;
            writer.join();
        });
        QTRY_VERIFY(written > 50 || failed);
        const int before = written;
        const auto shown = backUp();
        const int after = written;
        QTRY_VERIFY(written > after + 50 || failed); // still writing after the copy
        stop = true;
        QVERIFY(!failed);
        QCOMPARE(shown.size(), 1);
        const QString copy = backupStem() + "532003" + extension();
        QCOMPARE(shown.first().text,
                 "Your database has been backed up to \n" + QDir::toNativeSeparators(copy));
        verifyBackup(copy);
        if (!testing::onPostgreSQL()) {
            Connection opened;
            opened.open(copy);
            QSqlQuery count = opened.prepare("SELECT count(*) FROM \"Times\"");
            opened.run(count, QString());
            QVERIFY(count.next());
            QVERIFY2(count.value(0).toInt() >= before && count.value(0).toInt() <= after,
                     qPrintable(QStringLiteral("%1 rows, written %2 to %3")
                                    .arg(count.value(0).toInt())
                                    .arg(before)
                                    .arg(after)));
        }
    }

    // A copy that fails its check is removed, an older backup of the same name stays, and the
    // user is told in words.
    void aCopyThatFailsItsCheckIsRemoved()
    {
        TR_REQUIRE_ENGINE();
        std::unique_ptr<FailingProgram> damagedArchive;
        if (testing::onPostgreSQL()) {
            damagedArchive = std::make_unique<FailingProgram>("pg_restore");
        } else {
            // An index whose entries no longer match its table: the copy shows it too.
            sqliteExec(m_office->location(),
                       "CREATE TABLE \"Extra\" (x INTEGER); CREATE INDEX \"ExtraX\" ON "
                       "\"Extra\" (x); INSERT INTO \"Extra\" VALUES (1), (2); PRAGMA "
                       "writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX "
                       "\"ExtraX\" ON \"Extra\" (x + 1)' WHERE name = 'ExtraX';");
        }
        const QStringList before = filesIn(m_office->folder());
        const auto shown = backUp();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, platform::Icon::Critical);
        QVERIFY2(shown.first().text.contains(testing::onPostgreSQL()
                                                 ? "could not be read back, so it was removed"
                                                 : "failed its integrity check, so it was removed"),
                 qPrintable(shown.first().text));
        QVERIFY(shown.first().text.contains(testing::onPostgreSQL() ? "damaged archive"
                                                                    : "missing from index"));
        QCOMPARE(filesIn(m_office->folder()), before);
        QVERIFY(state().cnnMain.isOpen());
    }

    // Without the server's dump program a server database is not backed up, and the user is
    // told how server databases are; a file database needs no such program.
    void backupWithoutServerTools()
    {
        TR_REQUIRE_ENGINE();
        const QByteArray path = qgetenv("PATH");
        const QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        const QStringList before = filesIn(m_office->folder());
        const auto shown = backUp();
        QCOMPARE(shown.size(), 1);
        if (testing::onPostgreSQL()) {
            QVERIFY2(shown.first().text.contains(
                         "Server databases are backed up with the server's own tools"),
                     qPrintable(shown.first().text));
            QCOMPARE(filesIn(m_office->folder()), before);
        } else {
            verifyBackup(backupStem() + "532003.mdb");
        }
    }

    // Clearing the logins removes every row, this desk's own too: its next query tells the user
    // and ends the program.
    void clearLoggedInUsers_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void clearLoggedInUsers()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(bool, yes);
        logIn(4);
        m_office->insertLogin(m_office->insertUser("Other", "Desk", "OD", 1));
        open();
        m_boxes->answers.enqueue(yes ? platform::Answer::Yes : platform::Answer::No);
        button("btnClearLoggedInUsers")->click();
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Warning"));
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::YesNo);
        QCOMPARE(m_boxes->shown.first().text,
                 QStringLiteral("Warning:  Make sure NO-ONE is using Tallyroll Lite before "
                                "pressing this button.  Are you sure you want to do this?"));
        const int left = m_office->scalar("SELECT count(*) FROM \"Users Logged In\"").toInt();
        if (!yes) {
            QCOMPARE(m_boxes->shown.size(), 1);
            QCOMPARE(left, 2);
            QCOMPARE(projectNumbers(), QStringList{"A-100"});
            return;
        }
        QCOMPARE(m_boxes->texts().mid(1),
                 QStringList{"All logged in users have been deleted, Tallyroll Lite can now be "
                             "used normally"});
        QCOMPARE(left, 0);
        m_boxes->shown.clear();
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, projectNumbers());
        QCOMPARE(m_watch->takeEnds(), 1);
        QCOMPARE(m_boxes->texts(),
                 QStringList{"You dont seem to be logged in any more.  Please log in again.\n"
                             "Tallyroll Lite will now exit"});
    }

    // The export holds every record and every password digest: a Super User's only.
    void exportAllForASuperUserOnly_data()
    {
        QTest::addColumn<int>("level"); // 0: nobody logged in
        QTest::newRow("nobody") << 0;
        QTest::newRow("normal user") << 1;
        QTest::newRow("project manager") << 2;
        QTest::newRow("financial user") << 3;
        QTest::newRow("super user") << 4;
    }
    void exportAllForASuperUserOnly()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, level);
        if (level > 0) {
            logIn(level);
            open();
        }
        QPushButton* exportAll = button("btnExportAll");
        QCOMPARE(exportAll->isEnabled(), level == 4);
        if (level == 4) {
            QVERIFY(exportAll->toolTip().isEmpty());
        } else {
            QVERIFY2(exportAll->toolTip().startsWith("Only a Super User may export all records"),
                     qPrintable(exportAll->toolTip()));
            QCOMPARE(exportAll->accessibleDescription(), exportAll->toolTip());
        }
        // The rest of the screen is open to everyone.
        for (const char* name : {"btnOK", "btnBrowseDatabase", "btnBackupDatabase",
                                 "btnClearLoggedInUsers", "btnHelp", "btnExit"})
            QVERIFY2(button(name)->isEnabled(), name);
    }
    // Every table on a sheet of its own named after it: the column names as the schema has them,
    // then every row, values as read; an empty table gives a named blank sheet.
    void exportAllRecords_data()
    {
        QTest::addColumn<int>("times");
        QTest::newRow("no time entries") << 0;
        QTest::newRow("more time entries than 32766") << 32800;
    }
    void exportAllRecords()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(int, times);
        QVERIFY2(!workbookReader().isEmpty(), "python3-openpyxl is needed to read workbooks");
        m_office->execute("UPDATE \"Project Details\" SET \"curBudgetLabour\" = 10002500");
        m_office->execute("UPDATE \"User Details\" SET \"strPassword\" = 'digest-of-adm'");
        if (times > 0) {
            const qint32 project = m_office->insertProject("T-1", "Timed");
            m_office->insertTime(project, m_admin, QDate(2026, 2, 3), 1.5, true, "first");
            const QString columns = "INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
                                    "\"memDescription\", \"datDate\", \"dblHours\", "
                                    "\"blnInvoiced\") ";
            m_office->execute(
                testing::onPostgreSQL()
                    ? columns + QStringLiteral("SELECT ?, ?, 'more', DATE '2026-02-04', 2, FALSE "
                                               "FROM generate_series(2, %1)")
                                    .arg(times)
                    : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < %1) ")
                              .arg(times) +
                          columns + "SELECT ?, ?, 'more', '2026-02-04', 2, 0 FROM n",
                {project, m_admin});
        }
        platform::setDocumentsFolder(m_office->folder());
        logIn(4);
        open();
        QStringList opened;
        platform::setOpenHandler([&](const QString& file) {
            opened << file;
            return true;
        });
        button("btnExportAll")->click();
        button("btnExportAll")->click();
        QVERIFY(m_boxes->shown.isEmpty());
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.at(0) != opened.at(1)); // two exports, two workbooks
        QVERIFY(QFileInfo::exists(opened.at(0)));

        const QJsonArray sheets = readWorkbook(opened.at(1));
        const QStringList tables{"Project Details", "Times", "User Details", "Users Logged In"};
        QCOMPARE(sheets.size(), tables.size());
        for (int i = 0; i < tables.size(); ++i) {
            const QJsonObject sheet = sheets.at(i).toObject();
            QCOMPARE(sheet.value("name").toString(), tables.at(i));
            const QJsonArray rows = sheet.value("rows").toArray();
            const int count =
                m_office->scalar("SELECT count(*) FROM " + quoteName(tables.at(i))).toInt();
            if (count == 0) {
                QVERIFY2(rows.isEmpty() ||
                             (rows.size() == 1 && rows.at(0).toArray().at(0).isNull()),
                         qPrintable(tables.at(i) + " is not blank"));
                continue;
            }
            QCOMPARE(rows.size(), count + 1);
            QStringList header;
            for (const QJsonValue& name : rows.at(0).toArray())
                header << name.toString();
            QCOMPARE(header, state().cnnMain.columns(tables.at(i)));
        }
        QCOMPARE(sheets.at(1).toObject().value("rows").toArray().size(), times > 0 ? times + 1 : 0);

        // Values as read: texts, exact amounts, dates, truth values, the stored digest.
        const auto valueOf = [&](int sheet, int row, const QString& column) {
            const QJsonArray rows = sheets.at(sheet).toObject().value("rows").toArray();
            const qsizetype at = state().cnnMain.columns(tables.at(sheet)).indexOf(column);
            return rows.at(row).toArray().at(at).toVariant();
        };
        QCOMPARE(valueOf(0, 1, "strProjectNumber").toString(), QStringLiteral("A-100"));
        QCOMPARE(valueOf(0, 1, "curBudgetLabour").toDouble(), 1000.25);
        QCOMPARE(valueOf(0, 1, "datCreated").toString(), QStringLiteral("date:2026-01-05"));
        QCOMPARE(valueOf(2, 1, "strPassword").toString(), QStringLiteral("digest-of-adm"));
        QCOMPARE(valueOf(2, 1, "bytSecurityLevel").toInt(), 4);
        if (times > 0) {
            QCOMPARE(valueOf(1, 1, "memDescription").toString(), QStringLiteral("first"));
            QCOMPARE(valueOf(1, 1, "dblHours").toDouble(), 1.5);
            QCOMPARE(valueOf(1, 1, "blnInvoiced").toBool(), true);
            QCOMPARE(valueOf(1, times, "blnInvoiced").toBool(), false);
            QCOMPARE(valueOf(1, times, "datDate").toString(), QStringLiteral("date:2026-02-04"));
        }
        QCOMPARE(valueOf(3, 1, "lngUserID").toInt(), m_admin);
    }
};

TR_WIDGETS_TEST_MAIN(TestOptions)
#include "test_options.moc"
