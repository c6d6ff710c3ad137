/*
 * Reads every desk's log, builds for each entry and project identifier the states the row may be
 * in after the run, then reads the database and reports each difference as a fault. Checker::run
 * reads all logs through readDesk before checkTimes and checkProjects, because those two consult
 * the maps readDesk fills (m_times, m_projects, m_addsInFlight, m_marked, m_deletedProjects). A
 * committed line replaces a row's possible states with the values written. A begun line that a
 * killed run never ended adds its values as one more possibility. Faults are printed and counted
 * as found, and the figures are printed at the end; check turns a Failure raised while reading the
 * database into a fault and false.
 */
#include "soak/checker.h"

#include "errors/failure.h"
#include "records/program_state.h"
#include "soak/deskLog.h"
#include "store/commands.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>
#include <optional>

namespace soak {
namespace {

// What a desk wrote of an entry or a project: its fields after the identifier.
using Values = QStringList;

// The states a row may be in after the run: each a set of values, or gone.
struct Possible
{
    // set replaces the list with one state and add appends one; allows compares whole value lists,
    // so a row matches only when every field equals one state, and nullopt stands for the row
    // being gone.
    QList<std::optional<Values>> states;
    // Lets checkTimes excuse a missing entry whose project was deleted, or may have been; a tdel
    // does not clear it.
    QSet<QString> projects; // entries: every project the entry was on
    // The last desk that committed an add or edit of the row, used only in the "was lost" message.
    int desk = 0;
    void set(const std::optional<Values>& v) { states = {v}; }
    void add(const std::optional<Values>& v) { states << v; }
    bool allows(const std::optional<Values>& v) const { return states.contains(v); }
};

struct Tally
{
    QMap<QString, int> committed; // by kind
    int refused = 0;
    int runs = 0;
    int killed = 0;
    // Keyed by the log line's kind, e.g. {"tedit": 2, "pdel": 1} when three killed runs stopped
    // inside those operations.
    QMap<QString, int> inFlight; // the kind of operation a killed desk was in
    // Commits of "login" whose second field is "1", i.e. the login met its own row still there.
    int staleLogins = 0;
};

class Checker
{
public:
    bool run(const QString& logDir);

private:
    void readDesk(int desk, const QList<LogLine>& lines);
    void fault(const QString& text)
    {
        QTextStream(stderr) << "FAULT: " << text << '\n';
        ++m_faults;
    }
    void checkTimes(Connection& c);
    void checkProjects(Connection& c);

    QHash<QString, Possible> m_times;    // by identifier
    QHash<QString, Possible> m_projects; // by identifier
    QSet<QString> m_deletedProjects;     // deleted, or perhaps deleted by a desk killed meanwhile
    // An add in flight has no identifier yet, so only its description (tadd, first field) or
    // project number (padd, second field) is kept; a row with that text is then accepted though no
    // log names its identifier.
    QSet<QString> m_addsInFlight;        // descriptions or project numbers
    // A later inv line for the same identifier overwrites the earlier values.
    QHash<QString, Values> m_marked;     // entries marked invoiced, with their values then
    Tally m_tally;
    int m_faults = 0;
};

// Values without the identifier in front.
Values tail(const QStringList& fields)
{
    return fields.mid(1);
}

// Runs are grouped in a QMap, so they are read in ascending run number, and lines within a run
// keep log order, which is why a later commit replaces an earlier one.
void Checker::readDesk(int desk, const QList<LogLine>& lines)
{
    // Split into runs; a run without its "end" was killed, and its last begun operation without
    // an ending line was in flight.
    QMap<int, QList<LogLine>> runs;
    for (const LogLine& line : lines)
        runs[line.run] << line;
    for (auto it = runs.cbegin(); it != runs.cend(); ++it) {
        ++m_tally.runs;
        const QList<LogLine>& run = it.value();
        QSet<int> ended;
        bool endedNormally = false;
        for (const LogLine& line : run) {
            // "inv" lines carry the seq of their mark operation but do not end it; only the final
            // "mark" commit does, so a mark killed halfway still counts as in flight.
            if (line.phase != QLatin1Char('B') && line.kind != QLatin1String("inv"))
                ended.insert(line.seq);
            if (line.kind == QLatin1String("end"))
                endedNormally = true;
        }
        if (!endedNormally)
            ++m_tally.killed;
        for (const LogLine& line : run) {
            const QString& k = line.kind;
            const QStringList& f = line.fields;
            if (line.phase == QLatin1Char('F')) {
                ++m_tally.refused;
                continue;
            }
            if (line.phase == QLatin1Char('E')) {
                fault(QStringLiteral("desk %1 run %2 ended on an error: %3")
                          .arg(desk)
                          .arg(line.run)
                          .arg(f.join(QLatin1Char(' '))));
                continue;
            }
            if (line.phase == QLatin1Char('C')) {
                ++m_tally.committed[k];
                if (k == QLatin1String("login") && f.value(1) == QLatin1String("1"))
                    ++m_tally.staleLogins;
                if (k == QLatin1String("tadd") || k == QLatin1String("tedit") ||
                    k == QLatin1String("timer")) {
                    // tail drops the identifier, leaving project, date, hours, description: the
                    // same order checkTimes builds from the row.
                    Possible& p = m_times[f.value(0)];
                    p.desk = desk;
                    p.set(tail(f));
                    p.projects.insert(f.value(1));
                } else if (k == QLatin1String("tdel")) {
                    // Only the possible states are replaced; the projects seen before stay.
                    m_times[f.value(0)].set(std::nullopt);
                } else if (k == QLatin1String("padd") || k == QLatin1String("pedit")) {
                    Possible& p = m_projects[f.value(0)];
                    p.desk = desk;
                    p.set(tail(f));
                } else if (k == QLatin1String("pdel")) {
                    m_projects[f.value(0)].set(std::nullopt);
                    m_deletedProjects.insert(f.value(0));
                } else if (k == QLatin1String("inv")) {
                    m_marked.insert(f.value(0), tail(f));
                }
                continue;
            }
            // Begun: only the one a kill left without an ending counts.
            if (ended.contains(line.seq) || endedNormally)
                continue;
            ++m_tally.inFlight[k];
            if (k == QLatin1String("tadd") || k == QLatin1String("padd")) {
                m_addsInFlight.insert(k == QLatin1String("tadd") ? f.value(0) : f.value(1));
            } else if (k == QLatin1String("tedit") || k == QLatin1String("timer")) {
                Possible& p = m_times[f.value(0)];
                p.add(tail(f));
                p.projects.insert(f.value(1));
            } else if (k == QLatin1String("tdel")) {
                m_times[f.value(0)].add(std::nullopt);
            } else if (k == QLatin1String("pedit")) {
                m_projects[f.value(0)].add(tail(f));
            } else if (k == QLatin1String("pdel")) {
                m_projects[f.value(0)].add(std::nullopt);
                m_deletedProjects.insert(f.value(0));
            }
        }
    }
}

// Rounds through float and prints 9 significant digits, as the desk logs its float hours, so e.g.
// a stored 2.2500000001 becomes "2.25" and matches the logged text.
QString hoursText(const QVariant& v)
{
    return QString::number(double(float(v.toDouble())), 'g', 9);
}

// Project and user identifiers are loaded first, so every Times row, the demo office's too, is
// checked for a missing project or user.
void Checker::checkTimes(Connection& c)
{
    QSet<QString> projects;
    QSet<QString> users;
    {
        QSqlQuery q = c.prepare(QStringLiteral("SELECT \"lngProjectID\" FROM \"Project Details\""));
        c.run(q, QString());
        while (q.next())
            projects.insert(q.value(0).toString());
        QSqlQuery u = c.prepare(QStringLiteral("SELECT \"lngUserID\" FROM \"User Details\""));
        c.run(u, QString());
        while (u.next())
            users.insert(u.value(0).toString());
    }
    QSqlQuery q = c.prepare(
        QStringLiteral("SELECT \"lngID\", \"lngProjectID\", \"lngUserID\", \"datDate\", "
                       "\"dblHours\", \"memDescription\", \"blnInvoiced\" FROM \"Times\""));
    c.run(q, QString());
    QHash<QString, int> descriptions;
    QSet<QString> present;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QString project = q.value(1).toString();
        const QString description = q.value(5).toString();
        const Values values{project, q.value(3).toDate().toString(Qt::ISODate),
                            hoursText(q.value(4)), description};
        const bool invoiced = q.value(6).toBool();
        present.insert(id);
        if (!projects.contains(project))
            fault(QStringLiteral("entry %1 (%2) is on project %3, which is not there")
                      .arg(id, description, project));
        if (!users.contains(q.value(2).toString()))
            fault(QStringLiteral("entry %1 (%2) belongs to user %3, who is not there")
                      .arg(id, description, q.value(2).toString()));
        // Desk entries have descriptions "d" followed by the desk's tag; other rows get only the
        // project and user checks above.
        if (!description.startsWith(QLatin1Char('d')))
            continue; // the demo office's
        // The fault is reported once, on the second occurrence, however many copies there are.
        if (++descriptions[description] == 2)
            fault(QStringLiteral("entry \"%1\" is there more than once").arg(description));
        // An entry marked invoiced must keep the flag and exactly the values logged by the inv
        // line.
        if (const auto marked = m_marked.constFind(id); marked != m_marked.cend()) {
            if (!invoiced)
                fault(QStringLiteral("entry %1 was marked invoiced and is no longer").arg(id));
            if (*marked != values)
                fault(QStringLiteral("entry %1 was changed after it was marked invoiced: marked "
                                     "with %2, now %3")
                          .arg(id, marked->join(QLatin1Char(' ')), values.join(QLatin1Char(' '))));
        }
        const auto known = m_times.constFind(id);
        if (known == m_times.cend()) {
            if (!m_addsInFlight.contains(description))
                fault(QStringLiteral("entry %1 (%2) is in no desk's log").arg(id, description));
            continue;
        }
        if (!known->allows(values))
            fault(QStringLiteral("entry %1 holds %2, which its desk never wrote last")
                      .arg(id, values.join(QLatin1Char(' '))));
    }
    // An entry that was logged but is absent is excused when deletion is one of its possible
    // states or any project it was ever on is in m_deletedProjects.
    for (auto it = m_times.cbegin(); it != m_times.cend(); ++it) {
        if (present.contains(it.key()) || it->allows(std::nullopt))
            continue;
        if (!(it->projects & m_deletedProjects).isEmpty())
            continue; // went with a project that was deleted
        fault(QStringLiteral("entry %1 of desk %2 was lost").arg(it.key()).arg(it->desk));
    }
}

// Desk projects are those whose number starts with 'S'; their values are number, name, customer
// and budget as whole-number text, matching the tail of the desk's logged project fields.
void Checker::checkProjects(Connection& c)
{
    QSqlQuery q = c.prepare(QStringLiteral(
        "SELECT \"lngProjectID\", \"strProjectNumber\", \"strProjectName\", \"strCustomer\", "
        "\"curBudgetLabour\" FROM \"Project Details\""));
    c.run(q, QString());
    QSet<QString> present;
    QHash<QString, int> numbers;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QString number = q.value(1).toString();
        present.insert(id);
        if (!number.startsWith(QLatin1Char('S')))
            continue;
        if (++numbers[number] == 2)
            fault(QStringLiteral("project %1 is there more than once").arg(number));
        const Values values{number, q.value(2).toString(), q.value(3).toString(),
                            QString::number(q.value(4).toLongLong())};
        const auto known = m_projects.constFind(id);
        if (known == m_projects.cend()) {
            if (!m_addsInFlight.contains(number))
                fault(QStringLiteral("project %1 (%2) is in no desk's log").arg(id, number));
        } else if (!known->allows(values)) {
            fault(QStringLiteral("project %1 holds %2, which its desk never wrote last")
                      .arg(id, values.join(QLatin1Char(' '))));
        }
    }
    // Unlike entries, a missing project is excused only when its own deletion is a possible state.
    for (auto it = m_projects.cbegin(); it != m_projects.cend(); ++it)
        if (!present.contains(it.key()) && !it->allows(std::nullopt))
            fault(QStringLiteral("project %1 of desk %2 was lost").arg(it.key()).arg(it->desk));
}

bool Checker::run(const QString& logDir)
{
    const QDir dir(logDir);
    // Only regular files named desk*.log are read; none at all is a fault and ends the check
    // before the database is opened.
    const QStringList logs = dir.entryList({QStringLiteral("desk*.log")}, QDir::Files);
    if (logs.isEmpty()) {
        fault(QStringLiteral("no desk logs in %1").arg(logDir));
        return false;
    }
    for (const QString& name : logs)
        readDesk(name.mid(4).chopped(4).toInt(), readLog(dir.filePath(name)));

    ProgramState st;
    DeskScope scope(st);
    globalCode::makeConnection();
    Connection& c = st.cnnMain;
    if (c.engine() == Engine::SQLite) {
        QSqlQuery q = c.prepare(QStringLiteral("PRAGMA integrity_check"));
        c.run(q, QString());
        QStringList result;
        while (q.next())
            result << q.value(0).toString();
        if (result != QStringList{QStringLiteral("ok")})
            fault(QStringLiteral("PRAGMA integrity_check: %1").arg(result.join(QLatin1Char(' '))));
    }
    checkTimes(c);
    checkProjects(c);
    {
        QSqlQuery q = c.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Users Logged In\""));
        c.run(q, QString());
        // Every desk run that reached "end" removed its own login row before logging it, so any
        // row left here is a fault.
        if (q.next() && q.value(0).toInt() != 0)
            fault(QStringLiteral("%1 login rows are left after every desk logged out")
                      .arg(q.value(0).toInt()));
    }
    c.close();
    // A desk killed after its login leaves its row; its restart must have met the row and, as
    // after an abnormal exit, gone on.
    if (m_tally.killed > 0 && m_tally.staleLogins == 0)
        fault(QStringLiteral("%1 desks were killed, yet no restart found a login row left behind")
                  .arg(m_tally.killed));

    QTextStream out(stdout);
    int operations = 0;
    QStringList kinds;
    // "inv" lines are per entry and "end" per run, so both are left out of the operation count;
    // the inv total is printed on its own, while "login" and "mark" commits count as operations.
    for (auto it = m_tally.committed.cbegin(); it != m_tally.committed.cend(); ++it) {
        if (it.key() == QLatin1String("inv") || it.key() == QLatin1String("end"))
            continue;
        operations += it.value();
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    QStringList flight;
    for (auto it = m_tally.inFlight.cbegin(); it != m_tally.inFlight.cend(); ++it)
        flight << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    out << "operations committed: " << operations << " (" << kinds.join(QStringLiteral(", "))
        << "); entries marked invoiced: " << m_tally.committed.value(QStringLiteral("inv"))
        << "\nrefused with the program's message: " << m_tally.refused
        << "\ndesk runs: " << m_tally.runs << ", killed: " << m_tally.killed << ", killed during: "
        << (flight.isEmpty() ? QStringLiteral("-") : flight.join(QStringLiteral(", ")))
        << "\nlogins that found the killed desk's row and went on: " << m_tally.staleLogins
        << "\nfaults: " << m_faults << '\n';
    // True only when no step, including the figures' preconditions above, recorded a fault.
    return m_faults == 0;
}

} // namespace

bool check(const QString& logDir)
{
    // Only Failure is caught here; any other exception leaves check.
    try {
        return Checker().run(logDir);
    } catch (const Failure& f) {
        QTextStream(stderr) << "FAULT: the check could not read the database: " << f.description()
                            << '\n';
        return false;
    }
}

} // namespace soak
