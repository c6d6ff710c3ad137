/*
 * Builds what the tests run on: the engine under test, chosen from the environment, and a
 * TestOffice with a temporary folder, a fresh database, settings pointing at it, and desks
 * connected to it. The doubles each put a handler into platform or the error window when made and
 * put the previous one back when they go, so they nest and must end in the reverse order.
 * FailureWatch and OpenFileNames turn whatever is left over when they end into a failure of the
 * running test. Fixture rows are written through the office's own connection, m_own.
 */
#include "tests/support/fixture.h"

#include "security/securityCode.h"
#include "settings/iniCode.h"
#include "store/commands.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <utility>

namespace testing {

bool onPostgreSQL()
{
    // Only the exact value "postgresql" selects PostgreSQL; any other value, or none, means
    // SQLite.
    return qEnvironmentVariable("TALLYROLL_TEST_ENGINE") == QLatin1String("postgresql");
}

bool engineAvailable()
{
    // SQLite needs no server, so it is always available.
    return !onPostgreSQL() || !qEnvironmentVariable("TALLYROLL_TEST_PG").isEmpty();
}

QString unwritableFolder(const QString& folder)
{
    // A regular file is created and the returned path lies below it, so nothing can be made there
    // whatever the permissions; if the file cannot be created, the run stops.
    const QString plain = QDir(folder).filePath(QStringLiteral("not-a-folder"));
    QFile file(plain);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot make %s", qPrintable(plain));
    return plain + QStringLiteral("/program");
}

// ---- doubles ---------------------------------------------------------------------------------

MessageRecorder::MessageRecorder()
{
    // Each box is recorded and handed to onShow, then answered from the queue. With the queue
    // empty, YesNo and YesNoCancel get Yes and every other set of buttons gets Ok.
    m_previous = platform::setMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
        shown << r;
        if (onShow)
            onShow(r);
        if (!answers.isEmpty())
            return answers.dequeue();
        switch (r.buttons) {
        case platform::Buttons::YesNo:
        case platform::Buttons::YesNoCancel:
            return platform::Answer::Yes;
        default:
            return platform::Answer::Ok;
        }
    });
}

MessageRecorder::~MessageRecorder()
{
    // The handler that was in place before is put back, so an outer recorder receives boxes again.
    platform::setMessageBoxHandler(m_previous);
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto& r : shown)
        t << r.text;
    return t;
}

ErrorRecorder::ErrorRecorder()
{
    m_previous = setErrorFormHandler([this](const ErrorReport& r) { reports << r; });
}

ErrorRecorder::~ErrorRecorder()
{
    setErrorFormHandler(m_previous);
}

QStringList ErrorRecorder::places() const
{
    // For example, module "Main" and procedure "Start" give "Main.Start".
    QStringList p;
    for (const auto& r : reports)
        p << r.module + QLatin1Char('.') + r.procedure;
    return p;
}

EndRecorder::EndRecorder()
{
    m_previous = platform::setEndHandler([this](int code) {
        ++ends;
        // The throw unwinds out of the call that ended the program, so nothing after that call
        // runs, and the end is counted first.
        throw ProgramEnded{code};
    });
}

EndRecorder::~EndRecorder()
{
    platform::setEndHandler(m_previous);
}

void failAt(const QString& message, const std::source_location& where)
{
    // Outside a test function nothing can fail: the run stops instead.
    if (!QTest::currentTestFunction())
        qFatal("%s", qPrintable(message));
    // The failure is reported at the caller's file and line rather than here.
    QTest::qFail(qPrintable(message), where.file_name(), int(where.line()));
}

FailureWatch::~FailureWatch()
{
    // This body runs before the members are destroyed, so both recorders still hold what they
    // caught. Two reports and one end give a single failure, with the two parts joined by "; ".
    QStringList unexpected;
    if (!errors.reports.isEmpty())
        unexpected << QStringLiteral("unexpected failures: ") +
                          errors.places().join(QStringLiteral(", "));
    if (ends.ends)
        unexpected << QStringLiteral("the program ended %1 time(s) unexpectedly").arg(ends.ends);
    if (!unexpected.isEmpty())
        failAt(unexpected.join(QStringLiteral("; ")), std::source_location::current());
}

QStringList FailureWatch::takePlaces()
{
    const QStringList places = errors.places();
    // Clearing the reports means only those caught afterwards fail the test at the end.
    errors.reports.clear();
    return places;
}

int FailureWatch::takeEnds()
{
    // Returns the count and resets it to zero in one step.
    return std::exchange(ends.ends, 0);
}

SteppingClock::SteppingClock(qint64 step, const QDateTime& start)
    : m_step(step)
    , m_start(start)
{}

qint64 SteppingClock::tickCount() const
{
    // The clock moves before it reports: with the default step of 500, the first read returns
    // 100500 and the second 101000.
    m_tick += m_step;
    if (onRead)
        onRead(m_tick);
    return m_tick;
}

QDateTime SteppingClock::now() const
{
    // Reading now() does not move the clock; it is start before any tick is read and start plus
    // 500 ms after one read at the default step.
    return m_start.addMSecs(m_tick - FirstTick);
}

OpenFileNames::OpenFileNames(const QStringList& names, std::source_location made)
    : m_made(made)
{
    for (const QString& name : names)
        add(name);
}

OpenFileNames::~OpenFileNames()
{
    QStringList left;
    QString name;
    // The whole queue is drained, and each leftover name is quoted in a failure reported at the
    // place where this object was made.
    while (platform::takeQueuedOpenFileName(&name))
        left << QLatin1Char('"') + name + QLatin1Char('"');
    if (!left.isEmpty())
        failAt(QStringLiteral("the open-file dialog was never asked for ") +
                   left.join(QStringLiteral(", ")),
               m_made);
}

void OpenFileNames::add(const QString& name)
{
    platform::queueOpenFileName(name);
}

// ---- office ----------------------------------------------------------------------------------

TestOffice::TestOffice(schema::PasswordColumn password)
{
    // A test that ends the program without expecting it must fail, not leave the process with
    // a clean exit code.
    if (platform::EndHandler expected = platform::setEndHandler(nullptr))
        platform::setEndHandler(expected);
    else
        platform::setEndHandler([](int code) {
            qFatal("the program was ended (exit code %d) without the test expecting it", code);
        });
    // The program's folder is the temporary directory, removed when m_dir goes.
    platform::setProgramFolder(m_dir.path());
    if (onPostgreSQL()) {
        // The counter is shared by every office in the process, so with the process id each office
        // gets its own database: in process 4242, the third office uses /tr_test_4242_3.
        static std::atomic<int> counter{0};
        QUrl server(qEnvironmentVariable("TALLYROLL_TEST_PG"));
        server.setPath(QStringLiteral("/tr_test_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(++counter));
        m_location = server.toString();
    } else {
        m_location = m_dir.filePath(QStringLiteral("tallyroll.mdb"));
    }
    // The database is made through the office's own connection before the settings are pointed at
    // it.
    schema::createDatabase(m_own, m_location, password);
    iniCode::writeINIFile(QStringLiteral("default"), QStringLiteral("DatabaseLoc"), m_location);
}

TestOffice::~TestOffice()
{
    // The first desk is cleared as current only if it still is, so no current desk is left
    // pointing at a destroyed state.
    if (m_first && &ProgramState::current() == m_first.get())
        ProgramState::setCurrent(nullptr);
    m_first.reset();
    // The desks and the office's own connection are closed before the PostgreSQL database is
    // dropped, since PostgreSQL refuses to drop a database that still has connections.
    m_own.close();
    if (onPostgreSQL()) {
        try {
            schema::dropPostgreSQLDatabase(m_location);
        } catch (const Failure& f) {
            // A failed drop only warns, so the destructor never throws.
            qWarning("could not drop %s: %s", qPrintable(m_location), qPrintable(f.description()));
        }
    }
    platform::setProgramFolder(QString());
}

ProgramState& TestOffice::desk()
{
    if (!m_first) {
        // The first desk is made only on first use and is made current once.
        m_first = newDesk();
        ProgramState::setCurrent(m_first.get());
    }
    return *m_first;
}

std::unique_ptr<ProgramState> TestOffice::newDesk()
{
    auto desk = std::make_unique<ProgramState>();
    securityCode::wireProgramState(*desk);
    // The connection and the command objects are made while the scope on this new desk is in
    // place; the caller owns the desk that is returned.
    DeskScope scope(*desk);
    globalCode::makeConnection();
    globalCode::defineCommandObjects();
    return desk;
}

qint32 TestOffice::insert(const QString& sql, const QString& key, const QVariantList& values)
{
    // RETURNING with the key is appended, so sql must be an INSERT without its own RETURNING; the
    // identifier is read back as a 32-bit number.
    QSqlQuery q = m_own.prepare(sql + QStringLiteral(" RETURNING ") + quoteName(key));
    m_own.bind(q, values);
    m_own.run(q, QString());
    q.next();
    return q.value(0).toInt();
}

qint32 TestOffice::insertUser(const QString& first, const QString& last,
                              const QString& abbreviation, int level, const QVariant& digest)
{
    return insert(QStringLiteral("INSERT INTO \"User Details\" (\"strFirstName\", \"strLastName\", "
                                 "\"strAbbreviation\", \"bytSecurityLevel\", \"strPassword\") "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  QStringLiteral("lngUserID"), {first, last, abbreviation, level, digest});
}

qint32 TestOffice::insertProject(const QString& number, const QString& name,
                                 const QString& customer, qint32 manager, const QDate& created)
{
    return insert(QStringLiteral("INSERT INTO \"Project Details\" (\"strProjectNumber\", "
                                 "\"strProjectName\", \"memProjectDescription\", \"strCustomer\", "
                                 "\"datCreated\", \"datClosed\", \"lngCreatedByID\", "
                                 "\"lngManagerID\", \"curBudgetLabour\", \"curBudgetMaterial\", "
                                 "\"curBudgetTravel\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QStringLiteral("lngProjectID"),
                  {number, name, QString(), customer.isNull() ? QStringLiteral("") : customer,
                   created, QDate(1900, 1, 1), manager, manager, qint64(0), qint64(0), qint64(0)});
}

qint32 TestOffice::insertTime(qint32 project, qint32 user, const QDate& day, double hours,
                              bool invoiced, const QString& description)
{
    return insert(QStringLiteral("INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
                                 "\"memDescription\", \"datDate\", \"dblHours\", \"blnInvoiced\") "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  QStringLiteral("lngID"),
                  {project, user, description.isNull() ? QStringLiteral("") : description, day,
                   double(float(hours)), invoiced});
}

void TestOffice::insertLogin(qint32 user)
{
    execute(QStringLiteral("INSERT INTO \"Users Logged In\" (\"lngUserID\") VALUES (?)"), {user});
}

QVariant TestOffice::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = m_own.prepare(sql);
    m_own.bind(q, values);
    m_own.run(q, QString());
    // A query that returns no row gives an invalid QVariant.
    return q.next() ? q.value(0) : QVariant();
}

void TestOffice::execute(const QString& sql, const QVariantList& values)
{
    m_own.execute(sql, values);
}

} // namespace testing
