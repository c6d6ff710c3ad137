/*
 * Fills an empty database with a fictional office: users, projects with budgets, and four months
 * of weekday time entries ending on lastDay. Users and projects are inserted first, so their
 * generated identifiers can be looked up by abbreviation and by project number. The time loop then
 * draws every choice from one Dice with a fixed seed, so each run makes the same sequence of
 * choices. fill counts the rows it inserts in the returned Summary.
 */
#include "tools/demo_office.h"

#include "errors/failure.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <array>
#include <random>
#include <vector>

namespace demoOffice {
namespace {

// A small, fixed random sequence: the raw output of std::mt19937 is the same everywhere, unlike
// the standard distributions, so one seed always gives one office.
class Dice
{
public:
    explicit Dice(quint32 seed)
        : m_engine(seed)
    {}
    // 0 .. n-1
    int below(int n) { return int(m_engine() % quint32(n)); }
    // chance(4) holds on about 4 draws in 100, chance(0) never and chance(100) always, because
    // below(100) lies in 0..99.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937 m_engine;
};

// One user to create. The abbreviation is how projects name their creator and manager and how the
// time loop finds the user's identifier. A project number listed twice under a person enters that
// day's open list twice, so it is picked twice as often.
struct Person
{
    const char* first;
    const char* last;
    const char* abbreviation;
    int level;
    // Most of this person's time goes to these projects (by project number).
    std::vector<const char*> projects;
};

// Security levels: 1 normal user, 2 project manager, 3 financial user, 4 super user.
const std::array<Person, 8> People{{
    {"Margaret", "Holloway", "MH", 4, {"P-1000", "P-1021", "P-1027"}},
    {"Daniel", "Okafor", "DO", 2, {"P-1021", "P-1022", "P-1025", "P-1026"}},
    {"Priya", "Raman", "PR", 2, {"P-1023", "P-1024", "P-1027", "P-1028"}},
    {"Tom", "Brennan", "TB", 3, {"P-1000", "P-1000", "P-1001", "P-1029"}},
    {"Lucy", "Fairweather", "LF", 1, {"P-1021", "P-1022", "P-1026", "P-1029"}},
    {"Marco", "Bellini", "MB", 1, {"P-1024", "P-1025", "P-1026"}},
    {"Hannah", "Kowalski", "HK", 1, {"P-1023", "P-1027", "P-1028", "P-1029"}},
    {"Sam", "Whitaker", "SAW", 1, {"P-1021", "P-1024", "P-1025", "P-1028"}},
}};

// One project to create. Its days are counted back from lastDay, and its budget fields are whole
// units that money() scales.
struct Project
{
    const char* number;
    const char* name;
    const char* customer; // empty: an internal project
    const char* description;
    const char* manager; // abbreviation
    const char* creator; // abbreviation
    int createdDaysAgo;
    int closedDaysAgo; // negative: still open
    qint64 labour;     // whole currency units
    qint64 material;
    qint64 travel;
    std::vector<const char*> tasks;
};

const std::array<Project, 12> Projects{{
    {"P-1000",
     "Office administration",
     "",
     "Running the office: accounts, invoicing, supplier calls, equipment and the weekly meeting.",
     "MH",
     "MH",
     420,
     -1,
     0,
     0,
     0,
     {"Weekly team meeting", "Invoicing and accounts", "Supplier calls and orders",
      "Laptop set-up and software updates", "Timesheet checks and month-end"}},
    {"P-1001",
     "Training and development",
     "",
     "Courses, conference days and time set aside for learning.",
     "MH",
     "MH",
     420,
     -1,
     6000,
     1500,
     800,
     {"Online course: accessibility testing", "Reading on database tuning",
      "Internal workshop on code review", "Conference talk preparation"}},
    {"P-1019",
     "Brewery tour bookings",
     "Brightwater Brewing Co.",
     "Booking page for the brewery tours, with a calendar of free places.",
     "DO",
     "MH",
     390,
     300,
     9800,
     250,
     120,
     {"Booking calendar", "Payment page"}},
    {"P-1021",
     "Clinic booking system",
     "Harbour Lane Dental",
     "New appointment booking for the three surgeries: online booking, reception screen and "
     "reminders.",
     "DO",
     "MH",
     200,
     -1,
     42500,
     1200,
     650,
     {"Appointment calendar screen", "Reception workflow workshop", "Booking rules and fixes",
      "Testing with reception staff", "Data import from the old system"}},
    {"P-1022",
     "Patient reminder texts",
     "Harbour Lane Dental",
     "Text message reminders the day before an appointment, with opt-out.",
     "DO",
     "DO",
     160,
     45,
     8200,
     300,
     0,
     {"Message templates", "Text gateway integration", "Opt-out handling", "Go-live support"}},
    {"P-1023",
     "Planning portal accessibility audit",
     "Greenfield Council",
     "Audit of the planning portal against the accessibility guidelines, with a report and fixes.",
     "PR",
     "PR",
     150,
     20,
     15600,
     0,
     900,
     {"Screen reader walkthrough", "Keyboard navigation checks", "Audit report writing",
      "Meeting with the council web team"}},
    {"P-1024",
     "Waste collection route map",
     "Greenfield Council",
     "Public map of bin collection days by street, fed from the council's route planner.",
     "PR",
     "MH",
     95,
     -1,
     23750,
     2500,
     1100,
     {"Route data import", "Map layer styling", "Street search", "Site visit at the depot"}},
    {"P-1025",
     "Depot stock tracking",
     "Northwind Logistics",
     "Barcode stock tracking for the two depots, replacing the stock spreadsheets.",
     "DO",
     "DO",
     185,
     -1,
     38000,
     4200,
     2300,
     {"Barcode scanning screens", "Stock movement reports", "Depot visit and training",
      "Database design", "Bug fixing after depot feedback"}},
    {"P-1026",
     "Driver handheld app",
     "Northwind Logistics",
     "Delivery app for the drivers' handhelds: rounds, signatures and photos.",
     "DO",
     "MH",
     60,
     -1,
     27500,
     3600,
     1400,
     {"Delivery round screen", "Signature capture", "Offline sync", "Ride-along with a driver"}},
    {"P-1027",
     "Document archive migration",
     "Alder & Finch Solicitors",
     "Moving twenty years of client files into the new document archive.",
     "PR",
     "PR",
     135,
     -1,
     31200,
     800,
     450,
     {"Migration scripts", "File naming clean-up", "Checking migrated matters",
      "Progress meeting with the partners"}},
    {"P-1028",
     "Client portal",
     "Alder & Finch Solicitors",
     "Secure portal where clients see their matters and upload documents.",
     "PR",
     "MH",
     30,
     -1,
     45000,
     1800,
     300,
     {"Portal login and accounts", "Document upload", "Design review with the partners",
      "Security review"}},
    {"P-1029",
     "Online shop refresh",
     "Brightwater Brewing Co.",
     "New look for the online shop, gift boxes and a simpler checkout.",
     "DO",
     "DO",
     110,
     -1,
     16400,
     900,
     200,
     {"Product page layout", "Checkout changes", "Photo shoot at the brewery",
      "Gift box configurator"}},
}};

QDate daysAgo(const QDate& lastDay, int days)
{
    return lastDay.addDays(-days);
}

// 1 January 1900 stands for "no date" in a project's dates.
const QDate NoDate(1900, 1, 1);

// Converts whole units to the stored ten-thousandths: 125 becomes 1,250,000.
qint64 money(qint64 units)
{
    return units * 10000;
} // ten-thousandths

// Appends a RETURNING clause for `key`, so the insert itself answers the new row's identifier.
// When no row comes back, it throws a DatabaseError Failure rather than return an identifier.
qint32 insertReturningId(Connection& connection, const QString& sql, const QString& key,
                         const QVariantList& values)
{
    QSqlQuery query = connection.prepare(sql + QStringLiteral(" RETURNING ") + quoteName(key));
    connection.bind(query, values);
    connection.run(query, QString());
    if (!query.next())
        throw Failure(Failure::DatabaseError,
                      QStringLiteral("The database did not report the new row's identifier."),
                      QStringLiteral("Database"));
    return query.value(0).toInt();
}

// Splits a day's quarter hours into parts of at least half an hour each.
std::vector<int> splitQuarters(Dice& dice, int quarters, int parts)
{
    // Every part starts at two quarters (half an hour), and each remaining quarter goes to a
    // random part. Example: 30 quarters in 3 parts start as 2, 2, 2, and the other 24 are spread,
    // so the parts still add up to 30. This needs at least 2 * parts quarters; fill passes at
    // least 24 quarters and at most 4 parts.
    std::vector<int> split(size_t(parts), 2);
    for (int q = 2 * parts; q < quarters; ++q)
        ++split[size_t(dice.below(parts))];
    return split;
}

} // namespace

Summary fill(Connection& connection, const QString& passwordDigest, const QDate& lastDay)
{
    Summary summary;
    // One fixed seed, so the draws come in the same order on every run.
    Dice dice(20240611);

    // Maps each abbreviation to the new user's identifier, which the projects' creator and manager
    // and every time entry need.
    QHash<QString, qint32> userIds;
    for (const Person& p : People) {
        userIds.insert(
            QLatin1String(p.abbreviation),
            insertReturningId(connection,
                              QStringLiteral("INSERT INTO \"User Details\" "
                                             "(\"strFirstName\", \"strLastName\", "
                                             "\"strAbbreviation\", \"bytSecurityLevel\", "
                                             "\"strPassword\") VALUES (?, ?, ?, ?, ?)"),
                              QStringLiteral("lngUserID"),
                              {QString::fromUtf8(p.first), QString::fromUtf8(p.last),
                               QString::fromUtf8(p.abbreviation), p.level, passwordDigest}));
        ++summary.users;
    }

    // What the time loop needs of each project: its identifier, the days on which entries may be
    // booked and its tasks.
    struct Open
    {
        qint32 id;
        QDate from;
        QDate until; // last day with entries
        const Project* project;
    };
    QHash<QString, Open> projects;
    for (const Project& p : Projects) {
        const QDate created = daysAgo(lastDay, p.createdDaysAgo);
        // An open project stores NoDate as its closing date; for booking, it counts as open until
        // lastDay.
        const QDate closed = p.closedDaysAgo < 0 ? NoDate : daysAgo(lastDay, p.closedDaysAgo);
        const qint32 id = insertReturningId(
            connection,
            QStringLiteral("INSERT INTO \"Project Details\" (\"strProjectNumber\", "
                           "\"strProjectName\", \"memProjectDescription\", \"strCustomer\", "
                           "\"datCreated\", \"datClosed\", \"lngCreatedByID\", \"lngManagerID\", "
                           "\"curBudgetLabour\", \"curBudgetMaterial\", \"curBudgetTravel\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QStringLiteral("lngProjectID"),
            {QString::fromUtf8(p.number), QString::fromUtf8(p.name),
             QString::fromUtf8(p.description), QString::fromUtf8(p.customer), created, closed,
             userIds.value(QLatin1String(p.creator)), userIds.value(QLatin1String(p.manager)),
             money(p.labour), money(p.material), money(p.travel)});
        projects.insert(QLatin1String(p.number),
                        Open{id, created, p.closedDaysAgo < 0 ? lastDay : closed, &p});
        ++summary.projects;
    }

    // Prepared once and rebound for each entry.
    QSqlQuery insertTime = connection.prepare(
        QStringLiteral("INSERT INTO \"Times\" (\"lngProjectID\", \"lngUserID\", "
                       "\"memDescription\", \"datDate\", \"dblHours\", \"blnInvoiced\") "
                       "VALUES (?, ?, ?, ?, ?, ?)"));
    // Example: a lastDay on the 15th gives a first day of the 16th four months earlier, so the
    // span covers exactly four months.
    const QDate firstDay = lastDay.addMonths(-4).addDays(1);
    // Entries from more than six weeks (42 days) before lastDay are marked invoiced.
    const QDate invoicedBefore = lastDay.addDays(-42);
    // Looks a project up by number. The hash is not changed after this point, so the references
    // taken from it stay valid.
    const auto project = [&projects](const char* number) -> const Open& {
        return *projects.constFind(QLatin1String(number));
    };
    const Open& admin = project("P-1000");
    const Open& training = project("P-1001");

    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        // Saturdays and Sundays (6 and 7) get no entries.
        if (day.dayOfWeek() > 5)
            continue;
        for (const Person& person : People) {
            // About 4 in 100 person-days are left empty.
            if (dice.chance(4))
                continue; // a day off
            // The projects this person may book today: their own ones that are open.
            std::vector<const Open*> open;
            // A project can be booked from its creation day to its closing day (or lastDay), both
            // included.
            for (const char* number : person.projects) {
                const Open& p = project(number);
                if (p.from <= day && day <= p.until)
                    open.push_back(&p);
            }
            // One to four entries a day.
            const int entries = 1 + dice.below(4);
            // Draws 24 to 34 quarters, 6 to 8.5 hours. With a single entry the cap of 32 limits
            // the day to 8 hours, so a draw of 34 becomes 32.
            const int dayQuarters = std::min(24 + dice.below(11), entries * 32);
            const std::vector<int> quarters = splitQuarters(dice, dayQuarters, entries);
            for (int e = 0; e < entries; ++e) {
                const Open* p = nullptr;
                const int pick = dice.below(100);
                // Splits the draw 0..99: below 12 goes to administration, 12 to 17 to training,
                // and the rest to one of the person's open projects. When none is open,
                // administration is chosen.
                if (open.empty() || pick < 12)
                    p = &admin;
                else if (pick < 18)
                    p = &training;
                else
                    p = open[size_t(dice.below(int(open.size())))];
                // Every project in Projects lists at least one task, so the draw below is never
                // over an empty list.
                const auto& tasks = p->project->tasks;
                const QString description =
                    QString::fromUtf8(tasks[size_t(dice.below(int(tasks.size())))]);
                // Hours are single precision in the program: store the float's value.
                const double hours = double(float(quarters[size_t(e)] / 4.0));
                // Decided by the day alone, so every entry before the cut is invoiced whoever made
                // it.
                const bool invoiced = day < invoicedBefore;
                connection.bind(insertTime,
                                {p->id, userIds.value(QLatin1String(person.abbreviation)),
                                 description, day, hours, invoiced});
                connection.run(insertTime, QString());
                ++summary.times;
                // The Summary counts every inserted entry and, among them, the invoiced ones.
                summary.invoiced += invoiced ? 1 : 0;
            }
        }
    }
    return summary;
}

} // namespace demoOffice
