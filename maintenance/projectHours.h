#pragma once
// The hours booked on a project, as the project screen shows them beside its budgets.

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace projectMaintenanceCode {

struct BookedHours
{
    double total = 0;
    double notInvoiced = 0;
    double invoiced = 0;
    QDate lastEntry; // invalid when the project has no entries
};

// Every entry of the project, whoever made it, summed in one aggregate query.
BookedHours bookedHours(qint32 projectID);

// Hours as the project screen shows them: two decimals in the system's format and " hrs".
QString bookedText(double hours);

} // namespace projectMaintenanceCode
