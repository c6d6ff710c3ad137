#include "maintenance/projectHours.h"

#include "store/commands.h"
#include "timesheet/timesheetCode.h"

#include <cmath>

namespace projectMaintenanceCode {

BookedHours bookedHours(qint32 projectID)
{
    // One statement, so the three sums and the last date come from the same moment even while
    // other desks add entries or mark them invoiced.
    Command command = globalCode::oneOffCommand(
        QStringLiteral("SELECT SUM(\"dblHours\") AS \"total\", "
                       "SUM(CASE WHEN \"blnInvoiced\" THEN \"dblHours\" ELSE 0 END) AS "
                       "\"invoiced\", MAX(\"datDate\") AS \"lastEntry\" "
                       "FROM \"Times\" WHERE \"lngProjectID\" = ?"));
    command.setParameter(0, projectID);
    Recordset rs = command.open();
    BookedHours booked;
    if (!rs.eof()) {
        booked.total = rs.value(QStringLiteral("total")).toDouble();
        booked.invoiced = rs.value(QStringLiteral("invoiced")).toDouble();
        // SQLite answers the latest day as its stored ISO text, PostgreSQL as a date.
        booked.lastEntry = rs.value(QStringLiteral("lastEntry")).toDate();
    }
    rs.close();
    booked.notInvoiced = booked.total - booked.invoiced;
    return booked;
}

QString bookedText(double hours)
{
    // The entries hold single-precision hours: their sums are shown to the hundredth, and a
    // remainder that rounds to nothing shows as 0.00, never as -0.00.
    const double shown = std::round(hours * 100) / 100;
    return timesheetCode::formatHours(shown == 0 ? 0.0 : shown) + QStringLiteral(" hrs");
}

} // namespace projectMaintenanceCode
