#pragma once
// What every test needs: a fresh program folder with its own database on the engine under test,
// desks (program states) connected to it, and doubles for message boxes, the error window, the
// end of the program, the clock and the open-file dialog. Windows have theirs in widgets.h.

#include "errors/failure.h"
#include "platform/platform.h"
#include "records/program_state.h"
#include "store/schema.h"

#include <QDate>
#include <QList>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <source_location>

namespace testing {

// "sqlite" or "postgresql", from TALLYROLL_TEST_ENGINE.
bool onPostgreSQL();
// False on PostgreSQL when no server was named (TALLYROLL_TEST_PG).
bool engineAvailable();

#define TR_REQUIRE_ENGINE()                                                                        \
    do {                                                                                           \
        if (!testing::engineAvailable())                                                           \
            QSKIP("No PostgreSQL server named in TALLYROLL_TEST_PG (scripts/test starts one)");    \
    } while (false)

// Fails the running test function at `where` (a helper's caller), as QFAIL does.
void failAt(const QString& message, const std::source_location& where);

// A program folder nobody can write, root included: a path below a regular file made inside
// `folder`.
QString unwritableFolder(const QString& folder);

// Records the message boxes shown and answers them from a queue (the first button when empty).
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    QList<platform::MessageBoxRequest> shown;
    QQueue<platform::Answer> answers;
    // Called as each box is shown, before it is answered: what happens meanwhile elsewhere.
    std::function<void(const platform::MessageBoxRequest&)> onShow;
    QStringList texts() const;

private:
    platform::MessageBoxHandler m_previous;
};

// Records what the error window was asked to show.
class ErrorRecorder
{
public:
    ErrorRecorder();
    ~ErrorRecorder();
    QList<ErrorReport> reports;
    QStringList places() const; // "module.procedure" of each report

private:
    ErrorFormHandler m_previous;
};

// Records an end of the program and throws ProgramEnded in its place.
class EndRecorder
{
public:
    EndRecorder();
    ~EndRecorder();
    int ends = 0;

private:
    platform::EndHandler m_previous;
};

// Records the error window's reports and the ends of the program for a whole test function; when
// it goes, every report or end that the test has not taken fails the test.
class FailureWatch
{
public:
    FailureWatch() = default;
    ~FailureWatch();
    ErrorRecorder errors;
    EndRecorder ends;
    QStringList takePlaces(); // the reports so far ("module.procedure"), now expected
    int takeEnds();           // the ends so far, now expected
};

// A clock whose time moves only when its tick count is read: `step` milliseconds at each read,
// reported to onRead. The date and time (now()) start at `start` and move with the ticks.
class SteppingClock : public platform::Clock
{
public:
    explicit SteppingClock(qint64 step = 500,
                           const QDateTime& start = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    qint64 tickCount() const override;
    QDateTime now() const override;
    std::function<void(qint64 tick)> onRead;

private:
    static constexpr qint64 FirstTick = 100000;
    qint64 m_step;
    QDateTime m_start;
    mutable qint64 m_tick = FirstTick;
};

// Queues the names the open-file dialog returns ("" for Cancel) for as long as it lives; at its
// end the queue is emptied, and any name the program never asked for fails the test.
class OpenFileNames
{
public:
    explicit OpenFileNames(const QStringList& names = {},
                           std::source_location made = std::source_location::current());
    ~OpenFileNames();
    void add(const QString& name);

private:
    std::source_location m_made;
};

// A fresh office: a temporary program folder, a new database made the way tallyroll-admin makes
// one (without its Super User), and the settings pointing at it.
class TestOffice
{
public:
    explicit TestOffice(schema::PasswordColumn password = schema::PasswordColumn::Included);
    ~TestOffice();

    QString folder() const { return m_dir.path(); }
    QString location() const { return m_location; }

    // A desk: a program state connected to the database with its commands defined. The first
    // desk is made current.
    ProgramState& desk();
    std::unique_ptr<ProgramState> newDesk();

    // Rows put straight into the database, for fixtures; each returns the new identifier. Texts
    // are stored as the program stores them (never Null), except two: a project's description
    // and, by default, a user's password digest are Null.
    qint32 insertUser(const QString& first, const QString& last, const QString& abbreviation,
                      int level, const QVariant& digest = QString());
    qint32 insertProject(const QString& number, const QString& name,
                         const QString& customer = QString(), qint32 manager = 0,
                         const QDate& created = QDate(2026, 1, 5));
    qint32 insertTime(qint32 project, qint32 user, const QDate& day, double hours,
                      bool invoiced = false, const QString& description = QString());
    void insertLogin(qint32 user);

    // One value from a query on a connection of the fixture's own.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    void execute(const QString& sql, const QVariantList& values = {});

private:
    qint32 insert(const QString& sql, const QString& key, const QVariantList& values);

    QTemporaryDir m_dir;
    QString m_location;
    Connection m_own;
    std::unique_ptr<ProgramState> m_first;
};

} // namespace testing
