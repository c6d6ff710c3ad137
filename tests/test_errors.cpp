// The error window: the text of a report, the window itself, and reports mailed to a small SMTP
// server that the test runs on 127.0.0.1.

#include "app/gui/application.h"
#include "app/gui/shell.h"
#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "errors/gui/frmErrorHandler.h"
#include "errors/mail.h"
#include "platform/gui/main_frame.h"
#include "platform/hooks.h"
#include "records/clsProject.h"
#include "records/clsTime.h"
#include "records/clsUser.h"
#include "settings/contacts.h"
#include "settings/iniCode.h"
#include "settings/profile_file.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testing::child;
using testing::ModalDriver;

namespace {

// A mail server that keeps what it is sent: enough SMTP for one client at a time or several,
// on its own thread with plain blocking sockets (sending mail blocks the test's own thread).
class SmtpSink
{
public:
    struct Mail
    {
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data; // as sent, dot-stuffing undone
    };

    explicit SmtpSink(bool refuseRecipients = false)
        : m_refuse(refuseRecipients)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_listener < 0)
            throw std::runtime_error("no socket");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~SmtpSink()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }

    int connections() const
    {
        std::lock_guard lock(m_mutex);
        return m_connections;
    }
    QList<Mail> mails() const
    {
        std::lock_guard lock(m_mutex);
        return m_mails;
    }
    QList<QByteArray> commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    struct Client
    {
        int fd;
        QByteArray input;
        bool inData = false;
        Mail mail;
    };

    static void reply(int fd, const char* text) { (void)!::write(fd, text, std::strlen(text)); }

    void run()
    {
        std::vector<Client> clients;
        while (!m_stop) {
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            for (const Client& c : clients)
                watched.push_back({c.fd, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), 20) <= 0)
                continue;
            if (watched[0].revents & POLLIN) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd >= 0) {
                    {
                        std::lock_guard lock(m_mutex);
                        ++m_connections;
                    }
                    reply(fd, "220 sink.test ESMTP ready\r\n");
                    clients.push_back(Client{fd, {}, false, {}});
                }
            }
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Client& client = clients[i - 1];
                char buffer[4096];
                const ssize_t got = ::read(client.fd, buffer, sizeof buffer);
                if (got <= 0 || !serve(client, QByteArray(buffer, int(got)))) {
                    ::close(client.fd);
                    client.fd = -1;
                }
            }
            std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
        }
        for (const Client& c : clients)
            ::close(c.fd);
    }

    // Handles what arrived; false when the client said QUIT.
    bool serve(Client& client, const QByteArray& received)
    {
        client.input += received;
        qsizetype end;
        while ((end = client.input.indexOf("\r\n")) >= 0) {
            const QByteArray line = client.input.left(end);
            client.input.remove(0, end + 2);
            if (client.inData) {
                if (line == ".") {
                    client.inData = false;
                    {
                        std::lock_guard lock(m_mutex);
                        m_mails << client.mail;
                    }
                    client.mail = Mail();
                    reply(client.fd, "250 OK queued\r\n");
                } else {
                    client.mail.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
                }
                continue;
            }
            {
                std::lock_guard lock(m_mutex);
                m_commands << line;
            }
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                reply(client.fd, "250 sink.test\r\n");
            } else if (verb == "MAIL") {
                client.mail = Mail();
                client.mail.from = line.mid(line.indexOf(':') + 1).trimmed();
                reply(client.fd, "250 OK\r\n");
            } else if (verb == "RCPT") {
                if (m_refuse) {
                    reply(client.fd, "550 5.1.1 Mailbox unavailable\r\n");
                } else {
                    client.mail.recipients << line.mid(line.indexOf(':') + 1).trimmed();
                    reply(client.fd, "250 OK\r\n");
                }
            } else if (verb == "DATA") {
                client.inData = true;
                reply(client.fd, "354 End data with <CR><LF>.<CR><LF>\r\n");
            } else if (verb == "RSET" || verb == "NOOP") {
                reply(client.fd, "250 OK\r\n");
            } else if (verb == "QUIT") {
                reply(client.fd, "221 Bye\r\n");
                return false;
            } else {
                reply(client.fd, "502 Command not implemented\r\n");
            }
        }
        return true;
    }

    bool m_refuse;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    int m_connections = 0;
    QList<Mail> m_mails;
    QList<QByteArray> m_commands;
};

ErrorReport sampleReport()
{
    ErrorReport r;
    r.number = -2147467259;
    r.description = QStringLiteral("Could not find file '/data/office.mdb'.");
    r.source = QStringLiteral("SQLite");
    r.module = QStringLiteral("globalCode");
    r.procedure = QStringLiteral("initialise");
    return r;
}

const QString SampleText = QStringLiteral(
    "Error Number: -2147467259 Could not find file '/data/office.mdb'. has been raised by "
    "SQLite.\r\nThis error was raised in globalCode.initialise");

QList<QByteArray> bodyLines(const QByteArray& data)
{
    const qsizetype split = data.indexOf("\r\n\r\n");
    QList<QByteArray> lines = data.mid(split + 4).split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the final CRLF
    return lines;
}

QList<QByteArray> headerLines(const QByteArray& data)
{
    return data.left(data.indexOf("\r\n\r\n")).split('\n');
}

bool hasHeader(const QByteArray& data, const QByteArray& header)
{
    for (QByteArray line : headerLines(data))
        if (line.trimmed() == header)
            return true;
    return false;
}

} // namespace

class TestErrors : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    // Nothing here reads the ticks: the time stays where it starts.
    testing::SteppingClock m_clock;

    void useMailServer(const QString& url)
    {
        const QString section = QStringLiteral("default");
        iniCode::writeINIFile(section, QStringLiteral("SmtpServer"), url);
        iniCode::writeINIFile(section, QStringLiteral("SupportEmail"),
                              QStringLiteral("support@velquor.test"));
        iniCode::writeINIFile(section, QStringLiteral("SmtpSender"),
                              QStringLiteral("desk7@office.test"));
    }

    // An error window showing the sample report, with comments typed in.
    std::unique_ptr<frmErrorHandler> window(const QString& comments)
    {
        auto w = std::make_unique<frmErrorHandler>();
        w->mailSettings = iniCode::mailSettings;
        w->showReport(sampleReport());
        w->show();
        child<QPlainTextEdit>(w.get(), "txtComments")->setPlainText(comments);
        return w;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        platform::setProgramFolder(m_folder->path());
        platform::setClock(&m_clock);
        m_boxes = std::make_unique<testing::MessageRecorder>();
    }

    void cleanup()
    {
        m_boxes.reset();
        testing::resetHooks();
        m_folder.reset();
    }

    // ---- the text of a report -----------------------------------------------------------------

    void errorText_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("text");
        QTest::newRow("database") << qint64(-2147467259)
                                  << "Could not find file '/data/office.mdb'."
                                  << "SQLite"
                                  << "globalCode"
                                  << "initialise" << SampleText;
        QTest::newRow("positive") << qint64(13) << "Type mismatch"
                                  << "TallyrollLite"
                                  << "frmMDIMain"
                                  << "tlbMain_ButtonClick"
                                  << "Error Number: 13 Type mismatch has been raised by "
                                     "TallyrollLite.\r\nThis error was raised in "
                                     "frmMDIMain.tlbMain_ButtonClick";
        QTest::newRow("no error") << qint64(0) << ""
                                  << ""
                                  << "iniCode"
                                  << "readINIFile"
                                  << "Error Number: 0  has been raised by .\r\nThis error was "
                                     "raised in iniCode.readINIFile";
    }

    void errorText()
    {
        QFETCH(qint64, number);
        QFETCH(QString, description);
        QFETCH(QString, source);
        QFETCH(QString, module);
        QFETCH(QString, procedure);
        QFETCH(QString, text);
        ErrorReport r{long(number), description, source, module, procedure};
        QCOMPARE(::errorText(r), text);
    }

    void errorFormTakesTheFailureBeingHandled()
    {
        testing::ErrorRecorder errors;
        try {
            throw Failure(3021, QStringLiteral("No current record."), QStringLiteral("SQLite"));
        } catch (...) {
            errorForm(QStringLiteral("clsProject"), QStringLiteral("Display"));
        }
        try {
            throw std::runtime_error("bad thing");
        } catch (...) {
            errorForm(QStringLiteral("reportingCode"), QStringLiteral("getTimeReport"));
        }
        errorForm(QStringLiteral("globalCode"), QStringLiteral("checkSelected")); // nothing failed

        QCOMPARE(errors.places(), (QStringList{"clsProject.Display", "reportingCode.getTimeReport",
                                               "globalCode.checkSelected"}));
        QCOMPARE(errors.reports[0].number, 3021L);
        QCOMPARE(errors.reports[0].description, QStringLiteral("No current record."));
        QCOMPARE(errors.reports[0].source, QStringLiteral("SQLite"));
        QCOMPARE(errors.reports[1].description, QStringLiteral("bad thing"));
        QCOMPARE(errors.reports[2].number, 0L);
        QCOMPARE(errors.reports[2].description, QString());
        QCOMPARE(errors.reports[2].source, QString());
    }

    void theEndOfTheProgramIsNoFailure()
    {
        testing::ErrorRecorder errors;
        testing::EndRecorder ends;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, guardHandler(QStringLiteral("frmTest"),
                                                            QStringLiteral("btnGo_Click"),
                                                            [] { platform::endProgram(); }));
        QCOMPARE(ends.ends, 1);
        QVERIFY(errors.reports.isEmpty());
    }

    // A slot's failure is reported under the handler's own name, however the signal came, and
    // never reaches the window system (Application::notify would name the event instead).
    void failingSlotIsReportedUnderItsHandler_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("space key") << "space";
        QTest::newRow("enter on the default button") << "enter";
        QTest::newRow("program") << "program";
    }

    void failingSlotIsReportedUnderItsHandler()
    {
        QFETCH(QString, how);
        testing::ErrorRecorder errors;
        QDialog window;
        window.setObjectName(QStringLiteral("frmTest"));
        auto* button = new QPushButton(QStringLiteral("&Go"), &window);
        button->setObjectName(QStringLiteral("btnGo"));
        button->setDefault(true);
        int runs = 0;
        bool after = false;
        connectGuarded(button, &QPushButton::clicked, &window, QStringLiteral("frmTest"),
                       QStringLiteral("btnGo_Click"), [&] {
                           ++runs;
                           throw Failure(Failure::DatabaseError, QStringLiteral("disk I/O error"),
                                         QStringLiteral("SQLite"));
                       });
        // A handler taking the signal's argument gets it.
        bool checkedSeen = true;
        connectGuarded(button, &QPushButton::clicked, &window, QStringLiteral("frmTest"),
                       QStringLiteral("btnGo_Click"), [&](bool checked) {
                           checkedSeen = checked;
                           after = true;
                       });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();
        if (how == QLatin1String("mouse"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (how == QLatin1String("space"))
            QTest::keyClick(button, Qt::Key_Space);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(&window, Qt::Key_Return);
        else
            button->click();
        QCOMPARE(runs, 1);
        QCOMPARE(errors.places(), QStringList{QStringLiteral("frmTest.btnGo_Click")});
        QCOMPARE(errors.reports[0].description, QStringLiteral("disk I/O error"));
        // The failure stayed in its slot: the next slot of the same signal still ran.
        QVERIFY(after);
        QVERIFY(!checkedSeen);
    }

    void theEndOfTheProgramStopsASlotQuietly()
    {
        testing::ErrorRecorder errors;
        testing::EndRecorder ends;
        QPushButton button;
        bool rest = false;
        connectGuarded(&button, &QPushButton::clicked, &button, QStringLiteral("frmTest"),
                       QStringLiteral("btnGo_Click"), [&] {
                           platform::endProgram();
                           rest = true;
                       });
        button.click();
        QCOMPARE(ends.ends, 1);
        QVERIFY(!rest);
        QVERIFY(errors.reports.isEmpty());
    }

    // Every hook of the program goes back to nothing installed in one call; a hook kept
    // anywhere else would still be called here.
    void oneCallPutsBackEveryHook()
    {
        // The application's own hooks (the real error window and boxes) come back afterwards.
        struct Restore
        {
            platform::Hooks saved = platform::hooks();
            ~Restore() { platform::hooks() = saved; }
        } restore;
        int calls = 0;
        const auto counted = [&calls] { ++calls; };
        platform::Clock clock;
        platform::setMessageBoxHandler([&](const platform::MessageBoxRequest&) {
            counted();
            return platform::Answer::Ok;
        });
        platform::setClock(&clock);
        platform::setProgramFolder(QStringLiteral("/nowhere"));
        platform::queueOpenFileName(QStringLiteral("other.mdb"));
        setErrorFormHandler([&](const ErrorReport&) { counted(); });
        iniCode::setPlacementProvider([&](const QString&) {
            counted();
            return QStringLiteral("1");
        });
        clsUser::setDisplayHandler([&](clsUser&) { counted(); });
        clsProject::setDisplayHandler([&](clsProject&) { counted(); });
        clsTime::setDisplayHandler([&](clsTime&) { counted(); });
        shell::registerScreen(QStringLiteral("Login"), [&](MainFrame&) -> QWidget* {
            counted();
            return nullptr;
        });
        shell::hooks().doTimerStop = counted;

        platform::resetHooks();

        platform::messageBox(QStringLiteral("nobody records this"));
        errorForm(QStringLiteral("frmTest"), QStringLiteral("Form_Load"));
        clsUser user;
        user.Display();
        clsProject project;
        project.Display();
        clsTime time;
        time.Display();
        QCOMPARE(calls, 0);
        QVERIFY(&platform::clock() != &clock);
        QCOMPARE(platform::programFolder(), QCoreApplication::applicationDirPath());
        QString name;
        QVERIFY(!platform::takeQueuedOpenFileName(&name));
        QVERIFY(!shell::screenFactory(QStringLiteral("Login")));
        QVERIFY(!shell::hooks().doTimerStop);
        // Without a provider the placement is the window's first one, not the provider's "1".
        QVERIFY(iniCode::setPlacementProvider({}) == nullptr);
    }

    // ---- the window ---------------------------------------------------------------------------

    void windowShowsTheReport()
    {
        QStringList seen;
        ModalDriver driver(QStringLiteral("frmErrorHandler"), [&seen](QWidget* w) {
            seen << w->windowTitle() << child<QLabel>(w, "Label1")->text()
                 << child<QLabel>(w, "lblError")->text() << child<QLabel>(w, "Label2")->text()
                 << child<QPlainTextEdit>(w, "txtComments")->toPlainText()
                 << child<QPlainTextEdit>(w, "txtComments")->toolTip()
                 << child<QPushButton>(w, "btnEmail")->text()
                 << child<QPushButton>(w, "btnEmail")->toolTip()
                 << child<QPushButton>(w, "btnExit")->text()
                 << child<QPushButton>(w, "btnExit")->toolTip()
                 << QString::number(child<QPushButton>(w, "btnExit")->isDefault())
                 << QString::number(child<QLabel>(w, "lblError")->font().bold());
            child<QPushButton>(w, "btnExit")->click();
        });
        try {
            throw Failure(sampleReport().number, sampleReport().description, sampleReport().source);
        } catch (...) {
            errorForm(QStringLiteral("globalCode"), QStringLiteral("initialise"));
        }
        QVERIFY(driver.acted());
        QCOMPARE(
            seen,
            (QStringList{"Error", "The following error has occurred:", SampleText,
                         "Include any comments you would like here:", "",
                         "Add any comments that you would like to email to Velquor Software",
                         "Email this Error to Velquor Software",
                         "Click to email this error and any comments you have to Velquor Software",
                         "&Exit", "Click to exit", "1", "1"}));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_boxes->shown.size(), 0);
    }

    void secondReportShowsOnlyItsOwnText()
    {
        frmErrorHandler w;
        w.showReport(sampleReport());
        child<QPlainTextEdit>(&w, "txtComments")->setPlainText(QStringLiteral("first"));
        ErrorReport second{7, QStringLiteral("Out of memory"), QStringLiteral("TallyrollLite"),
                           QStringLiteral("iniCode"), QStringLiteral("writeINIFile")};
        w.showReport(second);
        QCOMPARE(child<QLabel>(&w, "lblError")->text(), ::errorText(second));
        QCOMPARE(child<QPlainTextEdit>(&w, "txtComments")->toPlainText(), QString());
    }

    // ---- mailed reports -----------------------------------------------------------------------

    void mailArrives_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QList<QByteArray>>("notes"); // the body's lines after "User Notes:"
        QTest::newRow("no comment") << "" << QList<QByteArray>{""};
        QTest::newRow("two lines")
            << "It broke\nwhile saving" << QList<QByteArray>{"It broke", "while saving"};
        QTest::newRow("dots") << "first\n.\n.second" << QList<QByteArray>{"first", ".", ".second"};
        QTest::newRow("accents") << "Zoë’s timesheet" << QList<QByteArray>{"Zoë’s timesheet"};
    }

    void mailArrives()
    {
        QFETCH(QString, comments);
        QFETCH(QList<QByteArray>, notes);
        SmtpSink sink;
        useMailServer(sink.url());
        auto w = window(comments);
        child<QPushButton>(w.get(), "btnEmail")->click();

        QCOMPARE(m_boxes->texts(), QStringList{"Email Sent Successfully"});
        QCOMPARE(m_boxes->shown.first().title, QStringLiteral("Email Sent Successfully"));
        QCOMPARE(m_boxes->shown.first().icon, platform::Icon::None);
        QCOMPARE(m_boxes->shown.first().buttons, platform::Buttons::Ok);
        QVERIFY(w->isVisible());

        const QList<SmtpSink::Mail> mails = sink.mails();
        QCOMPARE(mails.size(), 1);
        const SmtpSink::Mail& mail = mails.first();
        QCOMPARE(mail.recipients, QList<QByteArray>{"<support@velquor.test>"});
        QCOMPARE(mail.from, QByteArray("<desk7@office.test>"));
        QVERIFY(hasHeader(mail.data, "To: Velquor Software <support@velquor.test>"));
        QVERIFY(hasHeader(mail.data, "Subject: Error Report for Tallyroll Lite"));

        const QDateTime when = m_clock.now();
        const QLocale locale = QLocale::system();
        QList<QByteArray> expected{"App Name: Tallyroll Lite 2.0.0",
                                   "",
                                   (locale.toString(when.date(), QLocale::ShortFormat) +
                                    QLatin1Char(' ') +
                                    locale.toString(when.time(), QLocale::ShortFormat))
                                       .toUtf8(),
                                   "",
                                   "Error Message:",
                                   "Error Number: -2147467259 Could not find file "
                                   "'/data/office.mdb'. has been raised by SQLite.",
                                   "This error was raised in globalCode.initialise",
                                   "",
                                   "User Notes:"};
        expected += notes;
        QCOMPARE(bodyLines(mail.data), expected);
        if (comments.isEmpty())
            QVERIFY(mail.data.endsWith("\r\n\r\nUser Notes:\r\n\r\n"));
    }

    void twoClicksSendTwoMailsOverOneSession()
    {
        SmtpSink sink;
        useMailServer(sink.url());
        {
            auto w = window(QStringLiteral("again"));
            QPushButton* email = child<QPushButton>(w.get(), "btnEmail");
            email->click();
            email->click();
            QCOMPARE(sink.mails().size(), 2);
            QCOMPARE(sink.connections(), 1);
            QCOMPARE(m_boxes->texts(),
                     (QStringList{"Email Sent Successfully", "Email Sent Successfully"}));
            QVERIFY(!sink.commands().contains("QUIT"));

            child<QPushButton>(w.get(), "btnExit")->click(); // signs off
            QVERIFY(!w->isVisible());
            QTRY_VERIFY(sink.commands().contains("QUIT"));
        }
        QCOMPARE(sink.connections(), 1);
    }

    void closingWithoutMailingOpensNoSession()
    {
        SmtpSink sink;
        useMailServer(sink.url());
        auto w = window(QString());
        child<QPushButton>(w.get(), "btnExit")->click();
        w.reset();
        QTest::qWait(50);
        QCOMPARE(sink.connections(), 0);
    }

    void refusedMailShowsTheFailureAndKeepsTheWindow()
    {
        SmtpSink sink(true);
        useMailServer(sink.url());
        bool stillOpen = false;
        ModalDriver driver(QStringLiteral("frmErrorHandler"), [&](QWidget* w) {
            child<QPlainTextEdit>(w, "txtComments")->setPlainText(QStringLiteral("please"));
            child<QPushButton>(w, "btnEmail")->click();
            stillOpen = QApplication::activeModalWidget() == w && w->isVisible();
            child<QPushButton>(w, "btnExit")->click();
        });
        try {
            throw Failure(13, QStringLiteral("Type mismatch"));
        } catch (...) {
            errorForm(QStringLiteral("frmMDIMain"), QStringLiteral("tlbMain_ButtonClick"));
        }
        QVERIFY(driver.acted());
        QVERIFY(stillOpen);
        QCOMPARE(m_boxes->shown.size(), 1);
        const platform::MessageBoxRequest box = m_boxes->shown.first();
        QVERIFY2(box.text.startsWith(QStringLiteral("errorForm.btnEmail_Click Error: ")),
                 qPrintable(box.text));
        const QStringList parts = box.text.mid(32).split(QLatin1Char(' '));
        bool number = false;
        QVERIFY(parts.first().toInt(&number) != 0 && number);
        QVERIFY2(box.text.contains(QStringLiteral("550")), qPrintable(box.text));
        QCOMPARE(box.title, QStringLiteral("TallyrollLite"));
        QCOMPARE(box.icon, platform::Icon::None);
        QVERIFY(sink.mails().isEmpty());
    }

    void unreachableServerShowsTheFailure()
    {
        quint16 port;
        {
            SmtpSink closed; // a port that nobody listens on once the sink is gone
            port = closed.port();
        }
        useMailServer(QStringLiteral("smtp://127.0.0.1:%1").arg(port));
        auto w = window(QString());
        child<QPushButton>(w.get(), "btnEmail")->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY2(m_boxes->shown.first().text.startsWith(
                     QStringLiteral("errorForm.btnEmail_Click Error: 7 ")),
                 qPrintable(m_boxes->shown.first().text));
        QVERIFY(w->isVisible());
    }

    void credentialsNeverComeFromTheSettings()
    {
        SmtpSink sink;
        useMailServer(QStringLiteral("smtp://desk:s3cret@127.0.0.1:%1").arg(sink.port()));
        auto w = window(QString());
        child<QPushButton>(w.get(), "btnEmail")->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        const QString text = m_boxes->shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("errorForm.btnEmail_Click Error: ")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("~/.netrc")));
        QVERIFY(!text.contains(QStringLiteral("s3cret")));
        QTest::qWait(50);
        QCOMPARE(sink.connections(), 0);
    }

    void onlyMailServersAreUsed()
    {
        useMailServer(QStringLiteral("file://") + m_folder->filePath(QStringLiteral("report.txt")));
        auto w = window(QString());
        child<QPushButton>(w.get(), "btnEmail")->click();
        QCOMPARE(m_boxes->shown.size(), 1);
        QVERIFY(m_boxes->shown.first().text.startsWith(
            QStringLiteral("errorForm.btnEmail_Click Error: ")));
        QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("report.txt"))));
    }

    void mailSettingsHaveDefaults()
    {
        QCOMPARE(iniCode::mailSettings().server, QStringLiteral("smtp://localhost:25"));
        QVERIFY(!iniCode::supportAddress().isEmpty());
        QVERIFY(iniCode::supportAddress().contains(QLatin1Char('@')));
        for (const char* key : {"SmtpServer", "SmtpSender", "SupportEmail"})
            QVERIFY2(profile::readValue(iniCode::settingsFilePath(), QStringLiteral("default"),
                                        QString::fromLatin1(key))
                         .has_value(),
                     key);
    }
};

TR_WIDGETS_TEST_MAIN(TestErrors)

#include "test_errors.moc"
