/*
 * Builds a row of seven checkable day buttons and a bold week-total label, then refreshes them
 * from a cached WeekHours. showDay decides whether the cached week, and the user it belongs to,
 * must be read again. It then records the shown day and calls showHours. showHours rewrites every
 * button's caption, accessible text, checked state and boldness, and the total.
 */
#include "timesheet/gui/weekStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

WeekStrip::WeekStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("weekStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < Days; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("btnWeekDay%1").arg(i + 1));
        button->setCheckable(true);
        // Not an auto default, so pressing Enter in a surrounding dialog does not click a day
        // button.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setToolTip(QStringLiteral("Click to show this day"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A stretch of 1 on each button shares the row's spare width equally among the seven days.
        row->addWidget(button, 1);
        m_buttons[size_t(i)] = button;
    }
    auto* caption = new QLabel(QStringLiteral("Week"), this);
    caption->setObjectName(QStringLiteral("lblWeekTotalLabel"));
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblWeekTotal"));
    m_total->setAccessibleName(QStringLiteral("Week total"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setMinimumWidth(80);
    row->addSpacing(12);
    row->addWidget(caption);
    row->addWidget(m_total);
    // Seven zeros give m_week.days the length showHours reads before any week has been queried.
    m_week.days.fill(0, Days);
}

void WeekStrip::showDay(qint32 userID, const QDate& day, bool reload)
{
    const QDate first = timesheetCode::weekStart(day, int(QLocale().firstDayOfWeek()));
    // Example: moving from Tuesday to Thursday of the same week for the same user reuses the
    // cached hours. Moving into another week, switching user or passing reload runs the query.
    if (reload || first != m_week.first || userID != m_userID) {
        m_week = timesheetCode::hoursOfWeek(userID, first);
        m_userID = userID;
    }
    m_shown = day;
    showHours();
}

void WeekStrip::showHours()
{
    for (int i = 0; i < Days; ++i) {
        QPushButton* button = m_buttons.at(size_t(i));
        const QDate day = dayAt(i);
        const QString hours = timesheetCode::formatTotal(m_week.days.value(i));
        const bool shown = day == m_shown;
        button->setText(timesheetCode::weekDayCaption(day) + QLatin1Char('\n') + hours);
        button->setAccessibleName(timesheetCode::dayCaption(day) + QStringLiteral(", ") + hours);
        button->setAccessibleDescription(shown ? QStringLiteral("The day shown")
                                               : QStringLiteral("Click to show this day"));
        button->setChecked(shown);
        QFont font = button->font();
        font.setBold(shown);
        button->setFont(font);
    }
    m_total->setText(timesheetCode::formatTotal(m_week.total));
}
