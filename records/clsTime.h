#pragma once
// One row of "Times": hours one user spent on one project on one day. Every operation opens its
// own result through the query executor and closes it again.

#include "records/dates.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <functional>

class clsTime
{
public:
    qint32 lngID = 0; // 0: stands for no row
    qint32 lngUserID = 0;
    qint32 lngProjectID = 0;
    QString strDescription;
    QDate datDate = records::dateZero();
    // Hours at single precision, as they are stored: 0.1 reads back as 0.100000001490116 once
    // widened to double.
    float dblHours = 0;
    bool blnInvoiced = false;

    // Fills the record from the row with that identifier; without such a row nothing changes.
    void loadTime(qint32 id);
    // Inserts the record as a new row on the day the timesheet shows (datShownDate), not
    // invoiced. lngID keeps its value (see getLatestTime); timEdit is then copied into timSaved.
    // An entry on a project that is not there (deleted at another desk) is refused with a
    // Failure (RowChanged) and nothing is written.
    void addTime();
    // Writes project, date, description and hours over the row with that identifier (never its
    // user or invoiced flag); a write of timEdit is copied into timSaved, a write of any other
    // record (timTimed) leaves it alone. A row marked invoiced (at any desk, also after this
    // record was read) is refused with a Failure (RowChanged) and keeps what it holds; so is a
    // write onto a project that is not there.
    void editTime(qint32 id);
    // Deletes the row with that identifier, if there is one.
    void deleteTime(qint32 id);
    void copyTime(clsTime& target) const;
    // Resets the record to a new entry of the logged-in user, dated the date 0.
    void clear();
    // A new record holding the entry this desk added last (on the connection now open); when this
    // desk has added none, the entry with the highest identifier. Raises a Failure when there is
    // no entry at all.
    clsTime getLatestTime() const;

    // Shows the record in the time entry dialog and returns when the dialog closes; the dialog
    // installs the handler that does so. Without a handler nothing is shown.
    void Display();
    using DisplayHandler = std::function<void(clsTime&)>;
    static DisplayHandler setDisplayHandler(DisplayHandler handler); // returns the previous one

    friend bool operator==(const clsTime& a, const clsTime& b) = default;
};
