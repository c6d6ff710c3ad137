#pragma once
// The timesheet: a month calendar, the task timer, the week at a glance and the logged-in user's
// time entries of one day with their total. Entries are added, edited and deleted through the
// time entry dialog. The calendar marks the days with entries in bold and the past working days
// without any as missing.

#include <QDate>
#include <QSet>
#include <QWidget>
#include <memory>

class MainFrame;
class QTableView;
class QTreeWidget;
class WeekStrip;

namespace Ui {
class frmTimeSheetNew;
}

class frmTimeSheetNew : public QWidget
{
    Q_OBJECT

public:
    explicit frmTimeSheetNew(MainFrame& main);
    ~frmTimeSheetNew() override;

    // A new entry through the time entry dialog; it is written on the day shown.
    void addTime();
    // Deletes the picked entry after asking (invoiced and timed entries too).
    void deleteTime();
    // A new entry of the project through the time entry dialog (a favourite).
    void addFavoriteTime(qint32 projectID);
    // Shows the timed entry in the task timer frame, or the frame disabled when none is timed.
    void setupTaskTimerFrame();
    // Stops the task timer and saves the timed hours.
    void doTimerStop();

    // Fills the list again for the calendar's selected day, reads the week strip's hours again
    // and marks the calendar's days again.
    void refreshDay();
    // Marks in bold the days of the calendar's page that hold entries of the logged-in user, and
    // as missing the past working days of its month without any.
    void showBoldDays();
    // After a write the list did not make (the task timer's): the calendar's marks and the week
    // strip's hours again.
    void refreshMarks();
    // Shows the timed entry's hours: in the frame, and in its item and the total when the list
    // shows its day.
    void showTimedHours();
    // Sets the favourite items of the main window's pop-up menu (captions and visibility).
    void preparePopup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void mvwMain_DateClick(const QDate& day);
    void weekStrip_Click(int index);
    void lvwTimes_ItemClick();
    void lvwTimes_DblClick();
    void lvwTimes_MouseDown(const QPoint& at);
    void lvwTimes_ColumnClick(int column);
    void btnStopTimer_Click();
    void btnHelp_Click();
    void btnExit_Click();
    void mnuAddToFavorites_Click();
    void mnuFavorite_Click(int slot);
    void loadSelectedTime();
    void editSelectedTime();
    void showDay(const QDate& day, bool reloadWeek = false);
    // The calendar's day under a point of its view, or no day (a week day's heading).
    QDate calendarDayAt(const QPoint& at) const;
    void resizeColumns();
    bool handleKey(QObject* watched, int key);

    std::unique_ptr<Ui::frmTimeSheetNew> m_ui;
    MainFrame& m_main;
    WeekStrip* m_week = nullptr;
    QTableView* m_calendarGrid = nullptr; // the calendar's grid of days, for its tool tips
    QSet<QDate> m_missingDays;
    // The list keeps the entries' order until its first header click; from then on it sorts.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
