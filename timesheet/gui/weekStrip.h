#pragma once
// The week at a glance above the timesheet's list: the seven days of the shown day's week (from
// the system's first week day), each a button with its week day, date and hours, and the week's
// total beside them. The shown day's button is pressed and bold. The screen decides what a click
// does; the strip only shows.

#include "timesheet/timesheetCode.h"

#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

class WeekStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Days = 7;

    explicit WeekStrip(QWidget* parent = nullptr);

    // Shows the week of `day` for the user with `day` highlighted. The week's hours are read (one
    // query) when the week or the user is not the one shown, or when `reload` asks for it.
    void showDay(qint32 userID, const QDate& day, bool reload);

    QPushButton* dayButton(int index) const { return m_buttons.at(size_t(index)); }
    // The day of the button at `index` (0 is the week's first day).
    QDate dayAt(int index) const { return m_week.first.addDays(index); }

private:
    void showHours();

    std::array<QPushButton*, Days> m_buttons{};
    QLabel* m_total = nullptr;
    timesheetCode::WeekHours m_week;
    qint32 m_userID = 0;
    QDate m_shown;
};
