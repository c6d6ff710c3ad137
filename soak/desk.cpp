// tallyroll-desk: one desk of the office without a window, for the soak run (soak/run).
//
//   tallyroll-desk run FOLDER --desk N --run R --user ABB --until EPOCH_MS --seed S --log FILE
//       opens the database named by FOLDER/tallyroll.ini as the program does, logs in as the user
//       (answering Yes to "restarting after an abnormal exit" when its login row is still there),
//       and runs a random mix of the program's own operations until the time given, writing each
//       to the log (soak/deskLog.h). Exit code 0: the run ended as planned; 2: a failure the
//       program does not handle; 3: the program ended itself.
//   tallyroll-desk check FOLDER LOGDIR
//       checks the database against the logs of every desk (soak/checker.cpp).
//   tallyroll-desk drop LOCATION
//       drops a PostgreSQL database made for a run.

#include "errors/failure.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "records/cascadeDeletes.h"
#include "records/program_state.h"
#include "security/clsMD5.h"
#include "security/securityCode.h"
#include "soak/checker.h"
#include "soak/deskLog.h"
#include "store/commands.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

// The desks book their hours on a stretch of days of their own, away from the demo office's.
const QDate FirstDay(2031, 3, 3);
constexpr int Days = 40;

struct Options
{
    QString folder;
    int desk = 0;
    int run = 0;
    QString user;
    QString password = QStringLiteral("8461");
    qint64 until = 0;
    quint32 seed = 1;
    QString log;
};

class Desk
{
public:
    explicit Desk(const Options& options)
        : m_o(options)
        , m_log(options.log)
        , m_dice(options.seed)
    {}

    int run();

private:
    int below(int n) { return int(m_dice() % quint32(n)); }
    QString tag() { return QStringLiteral("%1.%2.%3").arg(m_o.desk).arg(m_o.run).arg(m_seq); }
    void write(QChar phase, const QString& kind, const QStringList& fields = {})
    {
        m_log.write(m_o.run, m_seq, phase, kind, fields);
    }
    static QStringList timeFields(const clsTime& t)
    {
        return {QString::number(t.lngID), QString::number(t.lngProjectID),
                t.datDate.toString(Qt::ISODate), QString::number(double(t.dblHours), 'g', 9),
                t.strDescription};
    }
    static QStringList projectFields(const clsProject& p)
    {
        return {QString::number(p.lngProjectID), p.strProjectNumber, p.strProjectName,
                p.strCustomer, QString::number(p.curBudgetLabour.tenThousandths)};
    }

    void login();
    void readOwnRows();
    void refreshProjects();
    void oneOperation();

    void addTime();
    void editTime();
    void deleteTime();
    void timerMinute();
    void addProject();
    void editProject();
    void deleteProject();
    void markInvoiced();

    Options m_o;
    DeskLog m_log;
    std::mt19937 m_dice;
    int m_seq = 0;
    ProgramState m_state;
    QList<qint32> m_times;       // this desk's entries
    QList<qint32> m_projects;    // this desk's projects
    QList<qint32> m_allProjects; // every project, for new entries
};

void Desk::login()
{
    ProgramState& s = state();
    clsUser user;
    {
        Recordset rs = globalCode::getRecordset(s.commands.cmdUsersByName);
        for (; !rs.eof(); rs.moveNext())
            if (rs.value(QStringLiteral("strAbbreviation")).toString() == m_o.user)
                user.loadUser(rs.value(QStringLiteral("lngUserID")).toInt());
        rs.close();
    }
    if (user.lngUserID <= 0 || clsMD5().MD5(m_o.password) != user.strMD5)
        throw std::runtime_error("no user " + m_o.user.toStdString() + " with that password");
    // The login screen's steps: a row of the same user left behind is a desk that stopped
    // abnormally, this one, so the answer to the question is Yes.
    s.commands.cmdLoggedInUser.setParameter(0, user.lngUserID);
    Recordset rs = globalCode::getRecordset(s.commands.cmdLoggedInUser);
    const bool stale = !rs.eof();
    if (stale)
        securityCode::deleteLoginRow(rs);
    rs.close();
    securityCode::addLoggedInUser(user.lngUserID);
    user.copyUser(s.usrCurrent);
    write(QLatin1Char('C'), QStringLiteral("login"),
          {QString::number(user.lngUserID), QString::number(int(stale))});
}

void Desk::readOwnRows()
{
    ProgramState& s = state();
    m_times.clear();
    s.commands.cmdTimesByUser.setParameter(0, s.usrCurrent.lngUserID);
    Recordset times = globalCode::getRecordset(s.commands.cmdTimesByUser);
    const QString mine = QStringLiteral("d%1.").arg(m_o.desk);
    for (; !times.eof(); times.moveNext())
        if (times.value(QStringLiteral("memDescription")).toString().startsWith(mine))
            m_times << times.value(QStringLiteral("lngID")).toInt();
    times.close();
    refreshProjects();
}

void Desk::refreshProjects()
{
    ProgramState& s = state();
    m_projects.clear();
    m_allProjects.clear();
    Recordset rs = globalCode::getRecordset(s.commands.cmdProjectsByID);
    const QString mine = QStringLiteral("S%1.").arg(m_o.desk);
    for (; !rs.eof(); rs.moveNext()) {
        const qint32 id = rs.value(QStringLiteral("lngProjectID")).toInt();
        m_allProjects << id;
        if (rs.value(QStringLiteral("strProjectNumber")).toString().startsWith(mine))
            m_projects << id;
    }
    rs.close();
}

void Desk::addTime()
{
    ProgramState& s = state();
    if (m_allProjects.isEmpty())
        return;
    clsTime& t = s.timEdit;
    t.clear();
    t.lngProjectID = m_allProjects.at(below(int(m_allProjects.size())));
    t.strDescription = QStringLiteral("d") + tag();
    t.dblHours = float(below(33)) / 4;
    s.datShownDate = FirstDay.addDays(below(Days));
    write(QLatin1Char('B'), QStringLiteral("tadd"), {t.strDescription});
    t.addTime();
    clsTime added = t;
    added.lngID = s.lastAddedTime.id;
    added.datDate = s.datShownDate;
    write(QLatin1Char('C'), QStringLiteral("tadd"), timeFields(added));
    m_times << added.lngID;
}

void Desk::editTime()
{
    ProgramState& s = state();
    if (m_times.isEmpty() || m_allProjects.isEmpty())
        return;
    const qint32 id = m_times.at(below(int(m_times.size())));
    clsTime& t = s.timEdit;
    t.clear();
    t.loadTime(id);
    if (t.lngID != id) {
        m_times.removeAll(id); // gone with its project
        return;
    }
    // The timesheet refuses to open an invoiced entry; the entry being timed is the timer's.
    if (t.blnInvoiced || id == s.timTimed.lngID)
        return;
    t.strDescription = QStringLiteral("d") + tag() + QStringLiteral("e");
    t.dblHours = float(below(41)) / 4;
    if (below(4) == 0)
        t.datDate = FirstDay.addDays(below(Days));
    if (below(4) == 0)
        t.lngProjectID = m_allProjects.at(below(int(m_allProjects.size())));
    // The time entry dialog stays open a moment while the user types.
    QThread::usleep(unsigned(below(20000)));
    write(QLatin1Char('B'), QStringLiteral("tedit"), timeFields(t));
    t.editTime(id);
    write(QLatin1Char('C'), QStringLiteral("tedit"), timeFields(t));
}

void Desk::deleteTime()
{
    ProgramState& s = state();
    if (m_times.isEmpty())
        return;
    const qint32 id = m_times.at(below(int(m_times.size())));
    write(QLatin1Char('B'), QStringLiteral("tdel"), {QString::number(id)});
    s.timEdit.deleteTime(id);
    write(QLatin1Char('C'), QStringLiteral("tdel"), {QString::number(id)});
    m_times.removeAll(id);
    if (s.timTimed.lngID == id)
        s.timTimed.clear();
}

// The task timer's minute, sped up: start on one of the desk's entries, then every call adds a
// minute and writes it, as the main window's tick does.
void Desk::timerMinute()
{
    ProgramState& s = state();
    clsTime& timed = s.timTimed;
    if (timed.lngID <= 0 || below(20) == 0) {
        timed.clear();
        if (m_times.isEmpty())
            return;
        timed.loadTime(m_times.at(below(int(m_times.size()))));
        if (timed.blnInvoiced)
            timed.clear();
        return;
    }
    timed.dblHours += 1.0f / 60;
    write(QLatin1Char('B'), QStringLiteral("timer"), timeFields(timed));
    // As the main window's tick: an entry deleted or marked invoiced meanwhile stops the timer.
    clsTime row;
    row.loadTime(timed.lngID);
    if (row.lngID != timed.lngID || row.blnInvoiced) {
        write(QLatin1Char('F'), QStringLiteral("timer"),
              {row.blnInvoiced ? QStringLiteral("invoiced") : QStringLiteral("gone")});
        timed.clear();
        return;
    }
    timed.editTime(timed.lngID);
    write(QLatin1Char('C'), QStringLiteral("timer"), timeFields(timed));
}

void Desk::addProject()
{
    ProgramState& s = state();
    clsProject& p = s.prjEdit;
    p.clear();
    p.strProjectNumber =
        QStringLiteral("S%1.%2.%3").arg(m_o.desk).arg(m_o.run, 0, 36).arg(m_seq, 0, 36).left(10);
    p.strProjectName = QStringLiteral("Soak project ") + tag();
    p.strCustomer = QStringLiteral("Customer ") + QString::number(below(5));
    p.datCreated = FirstDay;
    p.lngCreatedByID = s.usrCurrent.lngUserID;
    p.lngManagerID = s.usrCurrent.lngUserID;
    p.curBudgetLabour = Currency::fromUnits(qint64(below(1000000)) * 25);
    write(QLatin1Char('B'), QStringLiteral("padd"), projectFields(p));
    p.addProject();
    p.lngProjectID = p.getLatestProject();
    write(QLatin1Char('C'), QStringLiteral("padd"), projectFields(p));
    m_projects << p.lngProjectID;
    m_allProjects << p.lngProjectID;
}

void Desk::editProject()
{
    ProgramState& s = state();
    if (m_projects.isEmpty())
        return;
    const qint32 id = m_projects.at(below(int(m_projects.size())));
    clsProject& p = s.prjEdit;
    p.clear();
    p.loadProject(id);
    if (p.lngProjectID != id)
        return;
    p.strProjectName = QStringLiteral("Soak project ") + tag() + QStringLiteral(" edited");
    p.strCustomer = QStringLiteral("Customer ") + QString::number(below(5));
    p.curBudgetLabour = Currency::fromUnits(qint64(below(1000000)) * 25);
    write(QLatin1Char('B'), QStringLiteral("pedit"), projectFields(p));
    p.editProject(id);
    write(QLatin1Char('C'), QStringLiteral("pedit"), projectFields(p));
}

void Desk::deleteProject()
{
    if (m_projects.isEmpty())
        return;
    const qint32 id = m_projects.at(below(int(m_projects.size())));
    write(QLatin1Char('B'), QStringLiteral("pdel"), {QString::number(id)});
    timesheetCode::deleteProjectAndTimes(id);
    write(QLatin1Char('C'), QStringLiteral("pdel"), {QString::number(id)});
    m_projects.removeAll(id);
    m_allProjects.removeAll(id);
}

// Marks the un-invoiced entries of a few days invoiced, each row written back on its own as the
// program's optimistic write-back does it.
void Desk::markInvoiced()
{
    ProgramState& s = state();
    const QDate from = FirstDay.addDays(below(Days));
    const QDate to = from.addDays(below(3));
    write(QLatin1Char('B'), QStringLiteral("mark"),
          {from.toString(Qt::ISODate), to.toString(Qt::ISODate)});
    Command& command = s.commands.cmdUninvoicedTimes;
    command.setParameter(0, from);
    command.setParameter(1, to);
    Recordset rs = globalCode::getRecordset(command);
    int marked = 0;
    for (; !rs.eof(); rs.moveNext()) {
        clsTime row;
        row.lngID = rs.value(QStringLiteral("lngID")).toInt();
        row.lngProjectID = rs.value(QStringLiteral("lngProjectID")).toInt();
        row.datDate = rs.value(QStringLiteral("datDate")).toDate();
        row.dblHours = float(rs.value(QStringLiteral("dblHours")).toDouble());
        row.strDescription = rs.value(QStringLiteral("memDescription")).toString();
        rs.setValue(QStringLiteral("blnInvoiced"), true);
        rs.update();
        write(QLatin1Char('C'), QStringLiteral("inv"), timeFields(row));
        ++marked;
    }
    rs.close();
    write(QLatin1Char('C'), QStringLiteral("mark"), {QString::number(marked)});
}

void Desk::oneOperation()
{
    ++m_seq;
    const int roll = below(100);
    if (roll < 30)
        addTime();
    else if (roll < 48)
        editTime();
    else if (roll < 55)
        deleteTime();
    else if (roll < 75)
        timerMinute();
    else if (roll < 82)
        addProject();
    else if (roll < 89)
        editProject();
    else if (roll < 93)
        deleteProject();
    else if (roll < 97)
        markInvoiced();
    else
        refreshProjects();
}

int Desk::run()
{
    securityCode::wireProgramState(m_state);
    ProgramState::setCurrent(&m_state);
    globalCode::makeConnection();
    globalCode::defineCommandObjects();
    securityCode::AddPasswordColumn();
    login();
    readOwnRows();

    int failures = 0;
    while (QDateTime::currentMSecsSinceEpoch() < m_o.until) {
        try {
            oneOperation();
        } catch (const Failure& f) {
            // A lock held too long and a row another desk changed meanwhile end in the
            // program's own message; the desk reads its rows again and goes on.
            if (f.number() != Failure::TimedOut && f.number() != Failure::RowChanged) {
                write(QLatin1Char('E'), QStringLiteral("failure"),
                      {QString::number(f.number()), f.description().simplified()});
                return 2;
            }
            write(QLatin1Char('F'), QStringLiteral("refused"),
                  {QString::number(f.number()), f.description().simplified()});
            ++failures;
            state().timTimed.clear();
            readOwnRows();
        }
        QThread::usleep(unsigned(below(3000)));
    }
    ++m_seq;
    securityCode::removeLoggedInUser(state().usrCurrent.lngUserID);
    write(QLatin1Char('C'), QStringLiteral("end"), {QString::number(failures)});
    state().cnnMain.close();
    return 0;
}

int usage()
{
    QTextStream(stderr) << "Usage: tallyroll-desk run FOLDER --desk N --run R --user ABB "
                           "--until EPOCH_MS --seed S --log FILE [--password P]\n"
                           "       tallyroll-desk check FOLDER LOGDIR\n"
                           "       tallyroll-desk drop LOCATION\n";
    return 64;
}

int runDesk(const QStringList& args)
{
    Options o;
    o.folder = args.value(0);
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args.at(i);
        const QString& value = args.at(i + 1);
        if (key == QLatin1String("--desk"))
            o.desk = value.toInt();
        else if (key == QLatin1String("--run"))
            o.run = value.toInt();
        else if (key == QLatin1String("--user"))
            o.user = value;
        else if (key == QLatin1String("--password"))
            o.password = value;
        else if (key == QLatin1String("--until"))
            o.until = value.toLongLong();
        else if (key == QLatin1String("--seed"))
            o.seed = value.toUInt();
        else if (key == QLatin1String("--log"))
            o.log = value;
        else
            return usage();
    }
    if (o.folder.isEmpty() || o.desk <= 0 || o.user.isEmpty() || o.log.isEmpty())
        return usage();
    platform::setProgramFolder(QDir(o.folder).absolutePath());

    // What the program would show goes to the desk's standard error; the end of the program
    // ends the desk with its own code, so that the driver tells it from a planned end.
    platform::setMessageBoxHandler([](const platform::MessageBoxRequest& box) {
        QTextStream(stderr) << "message: " << box.text << '\n';
        return box.buttons == platform::Buttons::YesNo ? platform::Answer::Yes
                                                       : platform::Answer::Ok;
    });
    setErrorFormHandler([](const ErrorReport& report) {
        QTextStream(stderr) << "error window: " << errorText(report) << '\n';
    });
    platform::setEndHandler([](int) { std::_Exit(3); });

    try {
        Desk desk(o);
        return desk.run();
    } catch (const Failure& f) {
        QTextStream(stderr) << "unhandled failure " << f.number() << ": " << f.description()
                            << '\n';
    } catch (const std::exception& e) {
        QTextStream(stderr) << "unhandled: " << e.what() << '\n';
    }
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("run"))
        return runDesk(args.mid(1));
    if (command == QLatin1String("check") && args.size() == 3) {
        platform::setProgramFolder(QDir(args.at(1)).absolutePath());
        return soak::check(args.at(2)) ? 0 : 1;
    }
    if (command == QLatin1String("drop") && args.size() == 2) {
        try {
            schema::dropPostgreSQLDatabase(args.at(1));
            return 0;
        } catch (const Failure& f) {
            QTextStream(stderr) << f.description() << '\n';
            return 1;
        }
    }
    return usage();
}
