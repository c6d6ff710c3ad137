// Help topics and the About box.

#include "app/gui/application.h"
#include "app/gui/frmMDIMain.h"
#include "errors/mail.h"
#include "help/gui/HelpWindow.h"
#include "help/gui/frmAbout.h"
#include "help/gui/html_help.h"
#include "settings/contacts.h"
#include "settings/iniCode.h"
#include "tests/support/fixture.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>

namespace {

// Gathers the top-level HelpWindow widgets that are visible. A window hidden by close() no longer
// counts, so the tests can compare the result's size with 0 or 1 right after a launch or a close.
QList<HelpWindow*> helpWindows()
{
    QList<HelpWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
            found << help;
    return found;
}

void closeHelpWindows()
{
    for (HelpWindow* w : helpWindows())
        w->close();
    // Runs pending deferred deletions, so any help window that deletes itself on close is gone
    // before the next test counts windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString shownTopic()
{
    const QList<HelpWindow*> windows = helpWindows();
    // Gives the browser's source URL only when exactly one help window is visible. With none or
    // several it gives an empty string, so a topic comparison also fails if a second window
    // appeared.
    return windows.size() == 1 ? windows.first()->browser()->source().toString() : QString();
}

} // namespace

// Tests opening help topics by context id and the About dialog. Each test gets a fresh temporary
// program folder and recorders for message boxes and error reports, all set up in init and torn
// down in cleanup.
class TestHelp : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Error reports raised while a test runs. cleanup fails the test if any were recorded and
    // lists the places they came from.
    std::unique_ptr<testing::ErrorRecorder> m_errors;
    std::unique_ptr<QTemporaryDir> m_folder;

private slots:
    // Points the program folder at a new temporary directory, so whatever a test writes there (the
    // settings in aboutLinksOpenTheirAddresses) is discarded with it.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        platform::setProgramFolder(m_folder->path());
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_errors = std::make_unique<testing::ErrorRecorder>();
    }

    void cleanup()
    {
        // Windows are closed before the error check, so reports raised while closing also fail the
        // test. The program folder is cleared before its directory is deleted, so it never names a
        // removed folder.
        closeHelpWindows();
        QVERIFY2(m_errors->reports.isEmpty(), qPrintable(m_errors->places().join(", ")));
        m_errors.reset();
        m_boxes.reset();
        platform::setProgramFolder(QString());
        m_folder.reset();
    }

    // ---- help ---------------------------------------------------------------------------------

    void emptyHelpFileOpensNothing()
    {
        QWidget owner;
        // An empty help file name is refused quietly, with or without an owner and whatever the
        // context id. No window and no message box appear.
        QVERIFY(!globalCode::LaunchHTMLHelp(QString(), &owner, 1000));
        QVERIFY(!globalCode::LaunchHTMLHelp(QString(), nullptr, 0));
        QVERIFY(helpWindows().isEmpty());
        QVERIFY(m_boxes->shown.isEmpty());
    }

    // Each row pairs a context id with the resource the browser must show and the heading its text
    // starts with. Id 0 falls back to the contents, like 1000.
    void eachIdentifierOpensItsTopic_data()
    {
        QTest::addColumn<int>("contextId");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("heading");
        QTest::newRow("contents") << 1000 << "qrc:/help/contents.html"
                                  << "Tallyroll Lite Help";
        QTest::newRow("default topic") << 0 << "qrc:/help/contents.html"
                                       << "Tallyroll Lite Help";
        QTest::newRow("options") << 1300 << "qrc:/help/options.html"
                                 << "Options";
        QTest::newRow("reporting") << 1400 << "qrc:/help/reporting.html"
                                   << "Reporting and invoicing";
        QTest::newRow("projects") << 2000 << "qrc:/help/projects.html"
                                  << "Project maintenance";
        QTest::newRow("users") << 4000 << "qrc:/help/users.html"
                               << "User maintenance";
        QTest::newRow("timesheet") << 6000 << "qrc:/help/timesheet.html"
                                   << "The timesheet";
    }

    void eachIdentifierOpensItsTopic()
    {
        QFETCH(int, contextId);
        QFETCH(QString, topic);
        QFETCH(QString, heading);
        QWidget owner;
        owner.setObjectName(QStringLiteral("frmOwner"));
        QVERIFY(globalCode::LaunchHTMLHelp(globalCode::helpFile(), &owner, contextId));
        QCOMPARE(shownTopic(), topic);
        QTextBrowser* browser = helpWindows().first()->browser();
        const QString text = browser->toPlainText();
        // A topic passes only if its plain text starts with the heading, runs past 600 characters
        // and mentions "Keys" or "Keyboard".
        QVERIFY2(text.startsWith(heading), qPrintable(text.left(80)));
        QVERIFY2(text.size() > 600, "a topic explains its screen");
        QVERIFY2(text.contains(QStringLiteral("Keys")) || text.contains(QStringLiteral("Keyboard")),
                 "a topic lists its keys");
        // The help window is made a child of the widget passed as owner.
        QCOMPARE(helpWindows().first()->parentWidget(), &owner);
    }

    void everyLinkOfTheHelpLeadsToATopic()
    {
        // Captures the target of every double-quoted href. Each target is looked up under
        // ":/help/", so it must name a resource file there exactly, with no scheme or anchor.
        const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
        QStringList topics;
        QDirIterator it(QStringLiteral(":/help"));
        while (it.hasNext())
            topics << it.next();
        // The iterator yields full resource paths such as ":/help/users.html". At least seven
        // entries must exist.
        QVERIFY(topics.size() >= 7);
        for (const QString& path : topics) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            for (auto m = link.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                QVERIFY2(QFile::exists(QStringLiteral(":/help/") + target),
                         qPrintable(path + QStringLiteral(" links to ") + target));
            }
        }
        // Every topic is reached from the contents.
        QFile contents(QStringLiteral(":/help/contents.html"));
        QVERIFY(contents.open(QIODevice::ReadOnly));
        const QByteArray html = contents.readAll();
        for (const QString& path : topics)
            if (path.endsWith(QLatin1String(".html")) &&
                !path.endsWith(QLatin1String("contents.html")))
                QVERIFY2(html.contains("href=\"" + path.mid(7).toUtf8() + '"'), qPrintable(path));
    }

    void oneHelpWindowServesAnOwner()
    {
        QWidget owner;
        QVERIFY(globalCode::LaunchHTMLHelp(globalCode::helpFile(), &owner, 2000));
        // A second launch for the same owner reuses its window and moves it to the new topic,
        // keeping the first one in its history.
        QVERIFY(globalCode::LaunchHTMLHelp(globalCode::helpFile(), &owner, 4000));
        QCOMPARE(helpWindows().size(), 1);
        QCOMPARE(shownTopic(), QStringLiteral("qrc:/help/users.html"));
        // Back returns to the topic shown before.
        helpWindows().first()->findChild<QPushButton*>(QStringLiteral("backButton"))->click();
        QCOMPARE(shownTopic(), QStringLiteral("qrc:/help/projects.html"));
    }

    void unknownTopicIsSaidInTheHelpWindow()
    {
        // An id with no topic still opens one window, even without an owner, and the launch
        // reports success. The window's text names the unknown id.
        QVERIFY(globalCode::LaunchHTMLHelp(globalCode::helpFile(), nullptr, 4242));
        QCOMPARE(helpWindows().size(), 1);
        QVERIFY(helpWindows().first()->browser()->toPlainText().contains(QStringLiteral("4242")));
    }

    void helpFileIsKnownByItsName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("name") << "help.chm" << true;
        QTest::newRow("in a folder") << "/opt/tallyroll/help.chm" << true;
        QTest::newRow("other file") << "other.chm" << false;
    }

    void helpFileIsKnownByItsName()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        // The help file is matched by its file name alone, so a folder in front of it is ignored.
        // Any other name returns false and shows exactly one message box and no window.
        QCOMPARE(globalCode::LaunchHTMLHelp(file, nullptr, 1000), opens);
        QCOMPARE(helpWindows().size(), opens ? 1 : 0);
        QCOMPARE(m_boxes->shown.size(), opens ? 0 : 1);
    }

    void contentsMenuOpensTopic1000()
    {
        frmMDIMain main;
        QAction* contents = main.menuItem(QStringLiteral("mnuContents"));
        QVERIFY(contents && contents->isEnabled());
        // The main window's Contents action opens the contents topic in a help window owned by the
        // main window.
        contents->trigger();
        QCOMPARE(shownTopic(), QStringLiteral("qrc:/help/contents.html"));
        QCOMPARE(helpWindows().first()->parentWidget(), &main);
    }

    // ---- About --------------------------------------------------------------------------------

    void aboutBoxShowsTheProgram()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About TallyrollLite"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("TallyrollLite"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Version 2.0.0"));
        QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->text(),
                 QStringLiteral("A Project Based timesheet system with Excel reporting"));
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("picIcon"))->pixmap().isNull());
        QVERIFY(!about.findChild<QLabel*>(QStringLiteral("lblDisclaimer"))->text().isEmpty());
        QVERIFY(about.findChild<QLabel*>(QStringLiteral("Label1"))
                    ->text()
                    .contains(QStringLiteral(">Report Problems or Get Support<")));
        QVERIFY(about.findChild<QLabel*>(QStringLiteral("Label3"))
                    ->text()
                    .contains(QStringLiteral(">Make Suggestions<")));
        // The web-site label shows the address from iniCode::webSiteAddress as the visible text
        // between '>' and '<'.
        QVERIFY(about.findChild<QLabel*>(QStringLiteral("Label4"))
                    ->text()
                    .contains(QLatin1Char('>') + iniCode::webSiteAddress() + QLatin1Char('<')));
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
                 QStringLiteral("&System Info..."));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(about.minimumSize(), about.maximumSize()); // fixed

        about.show();
        ok->click();
        QVERIFY(!about.isVisible());
        // OK hides the shown dialog and ends it as accepted.
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aboutLinksOpenTheirAddresses_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("target");
        QTest::newRow("support") << "Label1"
                                 << "mailto:help@velquor.test";
        QTest::newRow("suggestions") << "Label3"
                                     << "mailto:ideas@velquor.test";
        QTest::newRow("web site") << "Label4"
                                  << "https://velquor.test/tallyroll";
    }

    void aboutLinksOpenTheirAddresses()
    {
        QFETCH(QString, label);
        QFETCH(QString, target);
        const QString section = QStringLiteral("default");
        // The three addresses are written to the "default" settings section before the dialog is
        // built, so the test can check that the opened address comes from these settings rather
        // than from the link.
        iniCode::writeINIFile(section, QStringLiteral("SupportEmail"),
                              QStringLiteral("help@velquor.test"));
        iniCode::writeINIFile(section, QStringLiteral("GeneralEmail"),
                              QStringLiteral("ideas@velquor.test"));
        iniCode::writeINIFile(section, QStringLiteral("WebSite"),
                              QStringLiteral("https://velquor.test/tallyroll"));
        QStringList opened;
        // setOpenHandler returns the handler it replaces. Here opening is recorded instead of
        // performed, and the old handler is put back before the comparison at the end.
        auto previous = platform::setOpenHandler([&opened](const QString& what) {
            opened << what;
            return true;
        });
        frmAbout about;
        auto* link = about.findChild<QLabel*>(label);
        QVERIFY(link);
        QVERIFY(link->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        // The link is activated with "#", so the only source of the recorded target is the label's
        // own handling of the settings.
        emit link->linkActivated(QStringLiteral("#"));
        platform::setOpenHandler(previous);
        QCOMPARE(opened, QStringList{target});
    }

    void systemInfoShowsTheSystem()
    {
        testing::TestOffice office;
        // desk() gives the test a database whose location must appear in the System Information
        // text.
        office.desk();
        frmAbout about;
        about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        const platform::MessageBoxRequest box = m_boxes->shown.first();
        QCOMPARE(box.title, QStringLiteral("System Information"));
        QVERIFY2(box.text.contains(QStringLiteral("Operating system: ")), qPrintable(box.text));
        QVERIFY(
            box.text.contains(QStringLiteral("Qt version: ") + QString::fromLatin1(qVersion())));
        const QString engine =
            testing::onPostgreSQL() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
        // The engine name is followed by a space, so the text must go on after it; the expected
        // name depends on which engine this run uses.
        QVERIFY2(box.text.contains(QStringLiteral("Database engine: ") + engine + QLatin1Char(' ')),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("Database location: ") + office.location()));
    }

    void systemInfoUnavailable()
    {
        // With no current program state, StartSysInfo shows one OK-only message instead of the
        // system details.
        ProgramState::setCurrent(nullptr); // the program has not started
        frmAbout about;
        about.StartSysInfo();
        QCOMPARE(m_boxes->texts(), QStringList{"System Information Is Unavailable At This Time"});
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::Ok);
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before the test object, since the tests build widgets.
    // qExec then runs each private slot with init before it and cleanup after it.
    gui::Application app(argc, argv);
    TestHelp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_help.moc"
