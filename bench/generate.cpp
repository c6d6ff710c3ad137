// tallyroll-bench-generate: makes the large office the benchmark runs on: 200 users, 2,000
// projects and 1,000,000 time entries over the ten years up to today, in a new database made
// the way tallyroll-admin makes one (the program's own tables and indexes).

#include "bench/bench_support.h"
#include "errors/failure.h"
#include "platform/platform.h"
#include "security/clsMD5.h"
#include "security/securityCode.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <vector>

namespace {

// Fills a newly created database with a synthetic office for the timesheet benchmark. main reads
// the location and entry count, has the schema code create the database, then runs generate inside
// one transaction and rolls it back if anything is thrown. generate inserts users, then projects,
// then time entries through BulkInsert, which packs rows into multi-row INSERT statements. After
// users and projects it reads their ids back in ascending order, so later rows can refer to them.
// The entry loop walks the weekdays of the ten years, keeping a list of the projects open on each
// day and spreading the requested entry count evenly over those days.
const char* const Program = "tallyroll-bench-generate";

const char* const Usage =
    "Usage: tallyroll-bench-generate LOCATION [--entries N]\n"
    "\n"
    "Makes a new database at LOCATION (an SQLite file that does not exist yet, or\n"
    "postgresql://user@host:port/dbname) holding a large office: 200 users, 2,000 projects and\n"
    "N time entries (1,000,000 unless given) on the weekdays of the ten years up to today.\n"
    "Entries older than six weeks are invoiced, except for about four in ten of them.\n";

constexpr int Users = 200;
constexpr int Projects = 2000;
// Each full statement carries 250 rows; for the six columns of a time entry that is 1,500 bound
// values per statement.
constexpr int RowsPerStatement = 250;

const std::array<const char*, 40> FirstNames{
    "Anna",  "Ben",    "Chloe",    "David", "Emma",   "Farid", "Grace", "Henry", "Isla",  "Jack",
    "Kiran", "Laura",  "Mohammed", "Nina",  "Oliver", "Paula", "Quinn", "Rosa",  "Simon", "Tara",
    "Umar",  "Vera",   "Will",     "Xenia", "Yusuf",  "Zoe",   "Aidan", "Bella", "Conor", "Daisy",
    "Ethan", "Fatima", "George",   "Hana",  "Ivan",   "Julia", "Kofi",  "Lena",  "Marek", "Niamh"};
const std::array<const char*, 40> LastNames{
    "Adams",   "Baker",     "Clarke", "Davies", "Evans",     "Fischer", "Green",  "Hughes",
    "Ibrahim", "Jones",     "Khan",   "Lewis",  "Morgan",    "Nowak",   "Owen",   "Patel",
    "Quigley", "Roberts",   "Singh",  "Turner", "Underwood", "Vance",   "Walker", "Xu",
    "Young",   "Zielinski", "Ahmed",  "Brown",  "Cooper",    "Dunn",    "Ellis",  "Foster",
    "Gray",    "Hall",      "Irwin",  "Jensen", "Kelly",     "Lloyd",   "Murphy", "Nash"};
const std::array<const char*, 30> Customers{"Harbour Lane Dental",    "Greenfield Council",
                                            "Northwind Logistics",    "Alder & Finch Solicitors",
                                            "Brightwater Brewing",    "Castle Street Pharmacy",
                                            "Riverside Housing",      "Kestrel Engineering",
                                            "Moorland Trust",         "Blue Heron Hotels",
                                            "Oakridge School",        "Saltmarsh Fisheries",
                                            "Copperfield Estates",    "Thornbury Clinic",
                                            "Lantern Theatre",        "Millbrook Farms",
                                            "Ashdown Motors",         "Granite Insurance",
                                            "Willow Care Homes",      "Beacon Radio",
                                            "Fernhill Garden Centre", "Quayside Marina",
                                            "Redwood Furniture",      "Summit Outdoor",
                                            "Pennine Water",          "Orchard Cider Co.",
                                            "Highgate Museum",        "Silverline Buses",
                                            "Marlow & Sons Builders", "Starling Architects"};
const std::array<const char*, 16> Subjects{"booking system",
                                           "client portal",
                                           "stock tracking",
                                           "website refresh",
                                           "mobile app",
                                           "document archive",
                                           "reporting dashboard",
                                           "payroll interface",
                                           "route planner",
                                           "accessibility audit",
                                           "data migration",
                                           "customer survey",
                                           "online shop",
                                           "membership database",
                                           "intranet",
                                           "ticketing"};
const std::array<const char*, 24> Work{"Meeting with the customer about",
                                       "Design of the",
                                       "Programming of the",
                                       "Testing of the",
                                       "Bug fixing in the",
                                       "Documentation for the",
                                       "Planning of the",
                                       "Review of the",
                                       "Data import for the",
                                       "Training on the",
                                       "Support call about the",
                                       "Site visit for the",
                                       "Estimate for changes to the",
                                       "Deployment of the",
                                       "Security review of the",
                                       "Performance work on the",
                                       "Workshop on the",
                                       "Report writing on the",
                                       "Layout changes to the",
                                       "Database work on the",
                                       "Go-live support for the",
                                       "Handover of the",
                                       "Workflow analysis for the",
                                       "Print templates of the"};

// Runs statements of up to RowsPerStatement rows of `columns` values each.
class BulkInsert
{
public:
    // Only a reference to the connection is kept, so the connection must outlive the inserter;
    // `head` is the INSERT up to its column list, and `columns` must match both that list and the
    // size of every row passed to add.
    BulkInsert(Connection& connection, const QString& head, int columns)
        : m_connection(connection)
        , m_head(head)
        , m_columns(columns)
    {}
    // Appends the row's values to the pending batch and sends the batch once it holds
    // RowsPerStatement rows; the caller must call flush at the end, or a last partial batch is
    // never written.
    void add(QVariantList row)
    {
        m_values += row;
        if (++m_rows == RowsPerStatement)
            flush();
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        // The statement is prepared again only when the batch size changes, so full batches reuse
        // one prepared statement and only a final partial batch needs its own. For the 200 users a
        // single 200-row statement is prepared at the final flush; for the 2,000 projects the same
        // 250-row statement runs eight times.
        if (m_rows != m_preparedRows) {
            QString marks = QStringLiteral("(") + QStringLiteral("?, ").repeated(m_columns - 1) +
                            QStringLiteral("?)");
            QStringList all;
            for (int r = 0; r < m_rows; ++r)
                all << marks;
            m_query = m_connection.prepare(m_head + QStringLiteral(" VALUES ") +
                                           all.join(QStringLiteral(", ")));
            m_preparedRows = m_rows;
        }
        // Values are bound in order, row after row, onto placeholders laid out as (?, ?, ...), (?,
        // ?, ...), so row values must come in column order.
        m_connection.bind(m_query, m_values);
        m_connection.run(m_query, QString());
        m_values.clear();
        m_rows = 0;
    }

private:
    Connection& m_connection;
    QString m_head;
    int m_columns;
    QVariantList m_values;
    int m_rows = 0;
    int m_preparedRows = 0;
    QSqlQuery m_query;
};

// A project's id with the first and last day it takes entries; the id is 0 until it is read back
// from the database.
struct Span
{
    qint32 id;
    QDate from;
    QDate until; // last day entries may be booked
};

// Users, projects and entries go in that order because each step needs the ids made by the one
// before; all of it runs inside the caller's transaction.
void generate(Connection& c, const QString& digest, qint64 entries, const QDate& today)
{
    bench::Dice dice(1000003);
    const QDate first = today.addYears(-10);
    // Stored as datClosed for projects still open, in place of a real closing date.
    const QDate noDate(1900, 1, 1);
    const int days = int(first.daysTo(today));

    // Users: ids are assigned 1, 2, ... in a new database; read them back to be sure.
    {
        BulkInsert users(c,
                         QStringLiteral("INSERT INTO \"User Details\" (\"strFirstName\", "
                                        "\"strLastName\", \"strAbbreviation\", "
                                        "\"bytSecurityLevel\", \"strPassword\")"),
                         5);
        for (int u = 0; u < Users; ++u) {
            const QString firstName = QString::fromUtf8(FirstNames[size_t(u) % FirstNames.size()]);
            // Last names step with a different stride than first names, so the two lists do not
            // move in lockstep; for u = 6 the first name index is 6 and the last name index is (1
            // + 42) % 40 = 3.
            const QString lastName =
                QString::fromUtf8(LastNames[size_t(u / 5 + u * 7) % LastNames.size()]);
            const QString abbreviation =
                firstName.left(1) + lastName.left(1) + QString::number(u % 10);
            // Users 0 to 3 get level 4, users 4 to 23 level 2, users 24 to 29 level 3 and the
            // remaining 170 level 1. All users share one password digest.
            const int level = u < 4 ? 4 : u < 24 ? 2 : u < 30 ? 3 : 1;
            users.add({firstName, lastName, abbreviation, level, digest});
        }
        users.flush();
    }
    std::vector<qint32> userIds;
    {
        QSqlQuery q = c.prepare(QStringLiteral("SELECT \"lngUserID\" FROM \"User Details\" ORDER "
                                               "BY \"lngUserID\""));
        c.run(q, QString());
        while (q.next())
            userIds.push_back(q.value(0).toInt());
    }
    // The first 24 ids, which belong to the users given levels 4 and 2 above, are the only ones
    // picked as project managers.
    std::vector<qint32> managers(userIds.begin(), userIds.begin() + 24);

    // Projects, created evenly over the ten years, each running two months to two years.
    std::vector<Span> spans;
    {
        BulkInsert projects(
            c,
            QStringLiteral("INSERT INTO \"Project Details\" (\"strProjectNumber\", "
                           "\"strProjectName\", \"memProjectDescription\", \"strCustomer\", "
                           "\"datCreated\", \"datClosed\", \"lngCreatedByID\", \"lngManagerID\", "
                           "\"curBudgetLabour\", \"curBudgetMaterial\", \"curBudgetTravel\")"),
            11);
        for (int p = 0; p < Projects; ++p) {
            // Creation dates step evenly through the ten years, starting 30 days before the first
            // day. Project 0 ends at least 60 days after it is created, so it is still open when
            // entries begin. Because the dates only grow with p, spans stays sorted by start date,
            // which the sweep in the entry loop relies on.
            const QDate created = first.addDays(qint64(p) * days / Projects - 30);
            const QDate until = created.addDays(60 + dice.below(670));
            // A project whose last day falls before today is stored as closed on that day; any
            // other project is stored with noDate and its span runs up to today.
            const bool closed = until < today;
            const bool internal = dice.chance(8);
            const QString customer =
                internal ? QString()
                         : QString::fromUtf8(Customers[size_t(dice.below(int(Customers.size())))]);
            const QString subject =
                QString::fromUtf8(Subjects[size_t(dice.below(int(Subjects.size())))]);
            const QString name = internal ? QStringLiteral("Internal ") + subject
                                          : customer + QLatin1Char(' ') + subject;
            const qint32 manager = managers[size_t(dice.below(int(managers.size())))];
            // The three budgets are whole numbers multiplied by 10000 before they are inserted.
            projects.add({QStringLiteral("P-%1").arg(10000 + p), name.left(50),
                          QStringLiteral("The %1 for %2.")
                              .arg(subject, internal ? QStringLiteral("the office") : customer),
                          customer, created, closed ? until : noDate, manager, manager,
                          qint64(1000 + dice.below(60000)) * 10000,
                          qint64(dice.below(8000)) * 10000, qint64(dice.below(3000)) * 10000});
            spans.push_back(Span{0, created, closed ? until : today});
        }
        projects.flush();
        // Project ids are matched to spans by position, which relies on ids rising in insertion
        // order. A result with fewer rows than spans is reported as a failure.
        QSqlQuery q = c.prepare(QStringLiteral("SELECT \"lngProjectID\" FROM \"Project Details\" "
                                               "ORDER BY \"lngProjectID\""));
        c.run(q, QString());
        for (Span& s : spans) {
            if (!q.next())
                throw Failure(Failure::DatabaseError, QStringLiteral("a project went missing"));
            s.id = q.value(0).toInt();
        }
    }

    // Time entries, day by day: each user books one to three entries on most weekdays.
    std::vector<QString> descriptions;
    // Every work phrase is joined with every subject, giving 24 × 16 = 384 descriptions.
    for (const char* w : Work)
        for (const char* s : Subjects)
            descriptions.push_back(QString::fromUtf8(w) + QLatin1Char(' ') + QString::fromUtf8(s));
    BulkInsert times(c,
                     QStringLiteral("INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
                                    "\"memDescription\", \"datDate\", \"dblHours\", "
                                    "\"blnInvoiced\")"),
                     6);
    // Only entries dated more than 42 days before today can be marked invoiced.
    const QDate invoicedBefore = today.addDays(-42);
    // The entries are spread evenly over the weekdays; each goes to a user picked at random, so
    // that a user books none, one or several entries on a day.
    qint64 weekdays = 0;
    // Counts Monday to Friday over the whole range (Qt numbers Monday 1 and Friday 5), so the
    // total below can be split evenly among those days.
    for (QDate d = first; d <= today; d = d.addDays(1))
        weekdays += d.dayOfWeek() <= 5 ? 1 : 0;
    std::vector<const Span*> open;
    size_t nextSpan = 0;
    qint64 weekday = 0;
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        // Sweep over the sorted spans: each span joins the open list once, on its first day, and
        // drops out after its last day. Each weekday therefore sees only the projects open on it.
        while (nextSpan < spans.size() && spans[nextSpan].from <= day)
            open.push_back(&spans[nextSpan++]);
        std::erase_if(open, [&day](const Span* s) { return s->until < day; });
        if (open.empty())
            throw Failure(Failure::DatabaseError,
                          QStringLiteral("no project open on %1").arg(day.toString(Qt::ISODate)));
        // Taking the difference of two floored shares makes the quotas add up to exactly
        // `entries`; for 10 entries over 4 weekdays the quotas are 2, 5 − 2 = 3, 7 − 5 = 2 and 10
        // − 7 = 3.
        const qint64 quota = (weekday + 1) * entries / weekdays - weekday * entries / weekdays;
        ++weekday;
        for (qint64 e = 0; e < quota; ++e) {
            const qint32 user = userIds[size_t(dice.below(int(userIds.size())))];
            const Span* p = open[size_t(dice.below(int(open.size())))];
            // Hours come in quarter-hour steps, the smallest being 2 / 4 = 0.5.
            const double hours = double(float((2 + dice.below(31)) / 4.0));
            // Entries in the last six weeks are never invoiced; older ones are invoiced only when
            // the dice allow it.
            const bool invoiced = day < invoicedBefore && dice.chance(60);
            times.add({p->id, user, descriptions[size_t(dice.below(int(descriptions.size())))], day,
                       hours, invoiced});
        }
    }
    // Writes the last partial batch of entries, if there is one.
    times.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // No arguments writes the usage to standard error and exits with 2; --help writes it to
    // standard output and exits with 0.
    if (args.isEmpty() || args.contains(QStringLiteral("--help"))) {
        QTextStream(args.isEmpty() ? stderr : stdout) << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    QString location;
    qint64 entries = 1000000;
    for (int i = 0; i < args.size(); ++i) {
        // --entries takes the next argument. A trailing --entries with nothing after it falls
        // through to the unexpected-argument branch. Zero is accepted and gives every weekday a
        // quota of 0.
        if (args.at(i) == QLatin1String("--entries") && i + 1 < args.size()) {
            bool ok = false;
            entries = args.at(++i).toLongLong(&ok);
            if (!ok || entries < 0)
                return bench::fail(Program, QStringLiteral("--entries needs a number."));
        } else if (location.isEmpty() && !args.at(i).startsWith(QLatin1String("--"))) {
            location = args.at(i);
        } else {
            return bench::fail(Program, QStringLiteral("unexpected argument %1").arg(args.at(i)));
        }
    }

    QElapsedTimer timer;
    timer.start();
    Connection c;
    try {
        // Every generated user is stored with this digest of the default password.
        const QString digest = clsMD5().MD5(securityCode::defaultPassword());
        schema::createDatabase(c, location);
        const bool sqlite = c.engine() == Engine::SQLite;
        if (sqlite) {
            // A throwaway bulk load: no waiting for the disk, a larger page cache.
            c.execute(QStringLiteral("PRAGMA synchronous=OFF"));
            // SQLite reads a negative cache_size as kibibytes, so this asks for 262,144 KiB, which
            // is 256 MiB.
            c.execute(QStringLiteral("PRAGMA cache_size=-262144"));
        }
        {
            QSqlDatabase db = c.database();
            // All rows go into one transaction, so a failure partway through leaves no half-built
            // office. The rollback runs before the exception is passed on.
            if (!db.transaction())
                throw Failure(Failure::DatabaseError, db.lastError().text());
            try {
                generate(c, digest, entries, platform::clock().today());
            } catch (...) {
                db.rollback();
                throw;
            }
            if (!db.commit())
                throw Failure(Failure::DatabaseError, db.lastError().text());
        }
        // Full syncing is switched back on for later use of the file. On PostgreSQL, VACUUM cannot
        // run inside a transaction block, so it comes only after the commit.
        if (sqlite) {
            c.execute(QStringLiteral("PRAGMA synchronous=FULL"));
        } else {
            // What the server's autovacuum does for a table that has grown.
            c.execute(QStringLiteral("VACUUM ANALYZE"));
        }
        c.close();
    } catch (const Failure& f) {
        // The connection is closed on both the success path and the failure path before main
        // returns.
        c.close();
        return bench::fail(Program, f.description());
    }
    QTextStream(stdout) << "Generated " << location << " in " << timer.elapsed() / 1000.0 << " s."
                        << Qt::endl;
    return 0;
}
