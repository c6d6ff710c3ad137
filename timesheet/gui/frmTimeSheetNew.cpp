/*
 * Builds and drives the timesheet screen. The constructor wires the calendar, week strip, entry
 * list, buttons and the main window's pop-up menu items to handlers through connectGuarded, then
 * Form_Load clears the shared edit records and shows today. Picking a list item loads that entry
 * into the program state's timEdit with edit mode 2; add, edit and delete then act on timEdit and
 * open the time entry dialog through its Display. showDay refills the list, frame title and week
 * strip for one date, while showBoldDays repaints the calendar's marks for the page shown. One
 * event filter, on the screen and its children, handles F3, Enter and Delete, sizes the list's
 * columns and gives missing days their tool tip.
 */
#include "timesheet/gui/frmTimeSheetNew.h"

#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "help/gui/html_help.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/gui/listFillers.h"
#include "records/listKeys.h"
#include "records/program_state.h"
#include "timesheet/favorites.h"
#include "timesheet/gui/taskTimer.h"
#include "timesheet/gui/timeLists.h"
#include "timesheet/gui/weekStrip.h"
#include "timesheet/timesheetCode.h"
#include "ui_frmTimeSheetNew.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolTip>

namespace {

// Passed with each handler's name to connectGuarded, runGuardedSlot and errorForm; handlers of the
// main window's menu items go under MainModule instead.
const QString Module = QStringLiteral("frmTimeSheetNew");
const QString MainModule = QStringLiteral("frmMDIMain");
// The tool tip eventFilter shows over a day held in m_missingDays, in place of the calendar's own.
const QString NoTimeRecorded = QStringLiteral("No time recorded");

// A missing day: dark orange and underlined, so that it stays apart from the other days without
// telling red from green, and the underline says it without the colour.
QTextCharFormat missingDayFormat()
{
    QTextCharFormat format;
    format.setForeground(QColor(0xA8, 0x4A, 0x00));
    format.setFontUnderline(true);
    return format;
}

} // namespace

frmTimeSheetNew::frmTimeSheetNew(MainFrame& main)
    : m_ui(std::make_unique<Ui::frmTimeSheetNew>())
    , m_main(main)
{
    // Must run before anything below touches m_ui's widgets.
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmTimeSheetNew"));

    m_ui->btnNewTime->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_ui->btnEditTime->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->btnDeleteTime->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // Clickable sections feed lvwTimes_ColumnClick; the indicator stays hidden until the first
    // click, matching m_sortColumn starting at -1.
    QHeaderView* header = m_ui->lvwTimes->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    m_ui->lvwTimes->headerItem()->setTextAlignment(timesheetCode::HoursColumn,
                                                   Qt::AlignRight | Qt::AlignVCenter);

    // The week at a glance sits between the calendar's row and the day's frame, across the
    // screen: the frame still fills the height below it and the width of the screen.
    m_week = new WeekStrip(this);
    // Index 1 places the strip after the layout's first item.
    m_ui->layout->insertWidget(1, m_week);
    // Tab goes from the calendar through each of the strip's day buttons in order, then to the New
    // button.
    QWidget::setTabOrder(m_ui->mvwMain, m_week->dayButton(0));
    for (int i = 1; i < WeekStrip::Days; ++i)
        QWidget::setTabOrder(m_week->dayButton(i - 1), m_week->dayButton(i));
    QWidget::setTabOrder(m_week->dayButton(WeekStrip::Days - 1), m_ui->btnNewTime);
    // The calendar's internal grid, if it has one; eventFilter checks for null before using it for
    // tool tips.
    m_calendarGrid = m_ui->mvwMain->findChild<QTableView*>();

    // Fires only when the date changes, so Form_Load blocks it while setting today and calls
    // showDay itself.
    connectGuarded(m_ui->mvwMain, &QCalendarWidget::selectionChanged, this, Module,
                   QStringLiteral("mvwMain_DateClick"),
                   [this] { mvwMain_DateClick(m_ui->mvwMain->selectedDate()); });
    // Paging to another month repaints the bold and missing marks for that page.
    connectGuarded(m_ui->mvwMain, &QCalendarWidget::currentPageChanged, this, Module,
                   QStringLiteral("mvwMain_GetDayBold"), [this] { showBoldDays(); });
    for (int i = 0; i < WeekStrip::Days; ++i)
        connectGuarded(m_week->dayButton(i), &QAbstractButton::clicked, this, Module,
                       QStringLiteral("weekStrip_Click"), [this, i] { weekStrip_Click(i); });
    connectGuarded(m_ui->lvwTimes, &QTreeWidget::itemSelectionChanged, this, Module,
                   QStringLiteral("lvwTimes_ItemClick"), [this] { lvwTimes_ItemClick(); });
    // A click on the picked entry picks it again (after an addition has cleared timEdit).
    connectGuarded(m_ui->lvwTimes, &QTreeWidget::itemClicked, this, Module,
                   QStringLiteral("lvwTimes_ItemClick"), [this] { lvwTimes_ItemClick(); });
    connectGuarded(m_ui->lvwTimes, &QTreeWidget::itemDoubleClicked, this, Module,
                   QStringLiteral("lvwTimes_DblClick"), [this] { lvwTimes_DblClick(); });
    // The point is in the list viewport's coordinates, which lvwTimes_MouseDown maps to the
    // screen.
    connectGuarded(m_ui->lvwTimes, &QWidget::customContextMenuRequested, this, Module,
                   QStringLiteral("lvwTimes_MouseDown"),
                   [this](const QPoint& at) { lvwTimes_MouseDown(at); });
    connectGuarded(header, &QHeaderView::sectionClicked, this, Module,
                   QStringLiteral("lvwTimes_ColumnClick"),
                   [this](int column) { lvwTimes_ColumnClick(column); });
    connectGuarded(m_ui->btnNewTime, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnNewTime_Click"), [this] { addTime(); });
    connectGuarded(m_ui->btnEditTime, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnEditTime_Click"), [this] { editSelectedTime(); });
    connectGuarded(m_ui->btnDeleteTime, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnDeleteTime_Click"), [this] { deleteTime(); });
    connectGuarded(m_ui->btnStopTimer, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnStopTimer_Click"), [this] { btnStopTimer_Click(); });
    connectGuarded(m_ui->btnHelp, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnHelp_Click"), [this] { btnHelp_Click(); });
    connectGuarded(m_ui->btnExit, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnExit_Click"), [this] { btnExit_Click(); });

    // The main window's pop-up menu acts on this screen while it is open.
    const auto onMenu = [this](const char* name, std::function<void()> handler) {
        // An item the main window lacks is skipped and its handler dropped.
        if (QAction* item = m_main.menuItem(QLatin1String(name)))
            connectGuarded(item, &QAction::triggered, this, MainModule,
                           QLatin1String(name) + QStringLiteral("_Click"), std::move(handler));
    };
    onMenu("mnuAddTime", [this] { addTime(); });
    onMenu("mnuDeleteTime", [this] { deleteTime(); });
    onMenu("mnuAddToFavorites", [this] { mnuAddToFavorites_Click(); });
    const char* const favorites[] = {"mnuFavorite1", "mnuFavorite2", "mnuFavorite3", "mnuFavorite4",
                                     "mnuFavorite5"};
    // Slots run from 1 and index favorites[slot - 1], so FavoriteSlots may not exceed the five
    // names listed; slot is captured by value for each handler.
    for (int slot = 1; slot <= timesheetCode::FavoriteSlots; ++slot)
        onMenu(favorites[slot - 1], [this, slot] { mnuFavorite_Click(slot); });

    // F3, Enter and Delete reach the screen before the control that has the focus.
    installEventFilter(this);
    // Only children existing now get the filter; a widget added later would not pass its keys
    // through handleKey.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    // Resizes of the list's viewport reach eventFilter, which calls resizeColumns.
    m_ui->lvwTimes->viewport()->installEventFilter(this);
    // The timer's lines stay together at the top of their frame.
    if (auto* lines = qobject_cast<QGridLayout*>(m_ui->fraTaskTimer->layout()))
        lines->setRowStretch(lines->rowCount(), 1);

    // A second screen adds no second tick handler: watchTaskTimer returns once the timer already
    // holds its connection object.
    timesheetCode::watchTaskTimer(m_main);
    Form_Load();
}

frmTimeSheetNew::~frmTimeSheetNew() = default;

void frmTimeSheetNew::Form_Load()
{
    // A failure while loading goes to errorForm instead of leaving the constructor.
    try {
        ProgramState& s = state();
        s.timEdit.clear();
        s.timSaved.clear();
        setupTaskTimerFrame();
        const QDate today = platform::clock().today();
        {
            // Stops selectionChanged and currentPageChanged from running showDay and showBoldDays
            // here; both are called once, explicitly, below.
            const QSignalBlocker quiet(m_ui->mvwMain);
            m_ui->mvwMain->setSelectedDate(today);
            m_ui->mvwMain->setCurrentPage(today.year(), today.month());
        }
        showDay(today);
        showBoldDays();
    } catch (...) {
        errorForm(Module, QStringLiteral("Form_Load"));
    }
}

void frmTimeSheetNew::showDay(const QDate& day, bool reloadWeek)
{
    m_ui->fraTimesheet->setTitle(timesheetCode::dayCaption(day));
    timesheetCode::fillTimeList(m_ui->lvwTimes, day, m_ui->lblTimeTotal);
    // fillTimeList rebuilds the list in entry order, so a sort the user chose is applied again;
    // with m_sortColumn at -1 the fill order stays.
    if (m_sortColumn >= 0)
        m_ui->lvwTimes->sortItems(m_sortColumn, m_sortOrder);
    m_week->showDay(state().usrCurrent.lngUserID, day, reloadWeek);
}

void frmTimeSheetNew::refreshDay()
{
    // reloadWeek is true because an entry changed, so the strip reads its hours again.
    showDay(m_ui->mvwMain->selectedDate(), true);
    showBoldDays();
}

void frmTimeSheetNew::refreshMarks()
{
    showBoldDays();
    // The list is left alone; only the marks and the strip's hours are read again.
    m_week->showDay(state().usrCurrent.lngUserID, m_ui->mvwMain->selectedDate(), true);
}

void frmTimeSheetNew::showBoldDays()
{
    QCalendarWidget* calendar = m_ui->mvwMain;
    // The page can start in the previous month; the query runs from that first cell to first +
    // ShownDays - 1, inclusive.
    const QDate first = timesheetCode::firstShownDay(calendar->yearShown(), calendar->monthShown(),
                                                     int(calendar->firstDayOfWeek()));
    const timesheetCode::CalendarDays days = timesheetCode::daysWithTimes(
        state().usrCurrent.lngUserID, first, first.addDays(timesheetCode::ShownDays - 1));
    // A null date clears every date format, so days that lost their entries lose their marks.
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    for (const QDate& day : days.withTimes)
        calendar->setDateTextFormat(day, format);
    // Set after the bold formats, so a missing format replaces any bold one on the same day.
    const QList<QDate> missing = timesheetCode::missingDays(
        days, calendar->yearShown(), calendar->monthShown(), platform::clock().today());
    // Kept as a set for the tool tip lookups in eventFilter.
    m_missingDays = QSet<QDate>(missing.begin(), missing.end());
    const QTextCharFormat missingFormat = missingDayFormat();
    for (const QDate& day : missing)
        calendar->setDateTextFormat(day, missingFormat);
}

void frmTimeSheetNew::mvwMain_DateClick(const QDate& day)
{
    showDay(day);
}

void frmTimeSheetNew::weekStrip_Click(int index)
{
    // As a click on the day in the calendar; the strip's pressed button stays with the shown day
    // also when the day clicked was already shown.
    const QDate day = m_week->dayAt(index);
    // Selecting a different day fires selectionChanged, which runs mvwMain_DateClick and refills
    // the list.
    m_ui->mvwMain->setSelectedDate(day);
    // Uses the calendar's selected date rather than day, so strip and calendar agree even if the
    // calendar refused a date outside its range.
    m_week->showDay(state().usrCurrent.lngUserID, m_ui->mvwMain->selectedDate(), false);
}

QDate frmTimeSheetNew::calendarDayAt(const QPoint& at) const
{
    const QModelIndex cell = m_calendarGrid->indexAt(at);
    const QCalendarWidget* calendar = m_ui->mvwMain;
    // Header row and week-number column are taken off; with both shown, cell (3, 2) gives row 2,
    // column 1, so first + 15.
    const int row =
        cell.row() -
        (calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1);
    const int column =
        cell.column() -
        (calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1);
    // A heading cell gives -1 and an invalid index fails here; the null date returned matches no
    // missing day.
    if (!cell.isValid() || row < 0 || column < 0)
        return {};
    const QDate first = timesheetCode::firstShownDay(calendar->yearShown(), calendar->monthShown(),
                                                     int(calendar->firstDayOfWeek()));
    return first.addDays(row * 7 + column);
}

void frmTimeSheetNew::lvwTimes_ItemClick()
{
    loadSelectedTime();
}

void frmTimeSheetNew::loadSelectedTime()
{
    // Nothing is loaded when checkSelected gives -1, so timEdit keeps whatever it held.
    if (globalCode::checkSelected(m_ui->lvwTimes) == -1)
        return;
    const QTreeWidgetItem* item = m_ui->lvwTimes->selectedItems().value(0);
    if (!item)
        return;
    ProgramState& s = state();
    // Mode 2 makes the dialog write over this entry's row; the ID comes from the item's key.
    s.intEditMode = 2;
    s.timEdit.loadTime(globalCode::getIDFromKey(globalCode::itemKey(item)));
    s.timEdit.copyTime(s.timSaved);
}

void frmTimeSheetNew::lvwTimes_DblClick()
{
    // Loads first, so the double-clicked item is edited even if a selection handler has not loaded
    // it.
    loadSelectedTime();
    editSelectedTime();
}

void frmTimeSheetNew::lvwTimes_MouseDown(const QPoint& at)
{
    // The favourite items are set just before the menu opens, so they follow the current
    // favourites; exec blocks until the menu closes.
    preparePopup();
    if (QMenu* popup = m_main.menu(QStringLiteral("mnuTimesheetPopup")))
        popup->exec(m_ui->lvwTimes->viewport()->mapToGlobal(at));
}

void frmTimeSheetNew::preparePopup()
{
    for (int slot = 1; slot <= timesheetCode::FavoriteSlots; ++slot) {
        QAction* item = m_main.menuItem(QStringLiteral("mnuFavorite%1").arg(slot));
        if (!item)
            continue;
        QString caption = timesheetCode::favoriteCaption(slot);
        // A slot with no favourite has an empty caption and is hidden.
        item->setVisible(!caption.isEmpty());
        // A '&' in a project's number or name is shown, not taken for an access key.
        item->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void frmTimeSheetNew::lvwTimes_ColumnClick(int column)
{
    // The list keeps the order of the entries until the first header click; from then on it
    // sorts, and a click on the sort column turns its order round.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    // Example: a first click on column 2 sorts it ascending, a second descending, then a click on
    // column 0 ascending.
    m_sortColumn = column;
    QHeaderView* header = m_ui->lvwTimes->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumn, m_sortOrder);
    m_ui->lvwTimes->sortItems(m_sortColumn, m_sortOrder);
}

void frmTimeSheetNew::addTime()
{
    ProgramState& s = state();
    // Mode 1 with both records cleared: the dialog adds a new entry instead of writing over a
    // picked one.
    s.intEditMode = 1;
    s.timEdit.clear();
    s.timSaved.clear();
    s.timEdit.Display();
}

void frmTimeSheetNew::addFavoriteTime(qint32 projectID)
{
    ProgramState& s = state();
    s.intEditMode = 1;
    s.timEdit.clear();
    s.timSaved.clear();
    // Only the project is preset; everything else starts cleared.
    s.timEdit.lngProjectID = projectID;
    s.timEdit.Display();
}

void frmTimeSheetNew::editSelectedTime()
{
    ProgramState& s = state();
    // With no picked entry nothing happens, both for the button and for Enter.
    if (s.timEdit.lngID <= 0)
        return;
    const QString cannotEdit = QStringLiteral("Cannot Edit Time");
    // The task timer writes its own copy of this entry every minute, so an edit made here would be
    // written over.
    if (s.timEdit.lngID == s.timTimed.lngID) {
        platform::messageBox(QStringLiteral("You cannot edit this time as it is currently being "
                                            "timed.  Please stop the timer before editing it"),
                             platform::Buttons::Ok, platform::Icon::None, cannotEdit);
        return;
    }
    if (s.timEdit.blnInvoiced) {
        platform::messageBox(
            QStringLiteral("You cannot edit this time as it has been marked as invoiced."),
            platform::Buttons::Ok, platform::Icon::None, cannotEdit);
        return;
    }
    s.intEditMode = 2;
    s.timEdit.Display();
}

void frmTimeSheetNew::deleteTime()
{
    ProgramState& s = state();
    if (s.timEdit.lngID <= 0)
        return;
    if (platform::messageBox(QStringLiteral("Are you sure you want to delete this entry?"),
                             platform::Buttons::YesNo,
                             platform::Icon::None) != platform::Answer::Yes)
        return;
    // refreshDay comes before the records are cleared; if the deleted entry was timed, the timer's
    // next tick finds its row gone and stops with its own message.
    s.timEdit.deleteTime(s.timEdit.lngID);
    refreshDay();
    s.timEdit.clear();
    s.timSaved.clear();
    // Mode 0 with both records cleared leaves nothing picked, so Edit and Delete do nothing until
    // another item is picked.
    s.intEditMode = 0;
}

void frmTimeSheetNew::setupTaskTimerFrame()
{
    const clsTime& timed = state().timTimed;
    // lngID <= 0 means nothing is timed: the labels are emptied and the whole frame disabled.
    if (timed.lngID <= 0) {
        m_ui->lblTaskTimerStatus->setText(QStringLiteral("Task Timer Disabled"));
        m_ui->lblProject->clear();
        m_ui->lblDescription->clear();
        m_ui->lblCurrentTime->clear();
        m_ui->lblDate->clear();
        m_ui->fraTaskTimer->setEnabled(false);
        return;
    }
    m_ui->fraTaskTimer->setEnabled(true);
    m_ui->lblTaskTimerStatus->setText(QStringLiteral("Task Timer Enabled"));
    m_ui->lblProject->setText(timesheetCode::getProjectLabel(timed.lngProjectID));
    m_ui->lblDescription->setText(timed.strDescription);
    m_ui->lblCurrentTime->setText(timesheetCode::formatHours(timed.dblHours));
    m_ui->lblDate->setText(timesheetCode::shortDate(timed.datDate));
}

void frmTimeSheetNew::showTimedHours()
{
    const clsTime& timed = state().timTimed;
    // With nothing timed the frame already shows the timer disabled, so there is nothing to
    // update.
    if (timed.lngID <= 0)
        return;
    const QString hours = timesheetCode::formatHours(timed.dblHours);
    m_ui->lblCurrentTime->setText(hours);
    // The list holds the timed entry only when it shows that entry's date.
    if (timed.datDate != state().datShownDate)
        return;
    // The entry may not be listed (another user's day after a new login): then nothing shows.
    if (QTreeWidgetItem* item =
            globalCode::findItemByKey(m_ui->lvwTimes, globalCode::makeItemKey(timed.lngID))) {
        item->setText(timesheetCode::HoursColumn, hours);
        // The total is summed again from the list so it includes the new hours.
        timesheetCode::showTimeTotal(m_ui->lvwTimes, m_ui->lblTimeTotal);
    }
}

void frmTimeSheetNew::doTimerStop()
{
    // The hours are written before the timer stops; if the entry can no longer take them, the
    // timer stops with its own message.
    timesheetCode::doTimerStop(m_main);
}

void frmTimeSheetNew::btnStopTimer_Click()
{
    // The timer stops only on Yes; No leaves it counting.
    if (platform::messageBox(QStringLiteral("Are you sure you want to stop the timer?"),
                             platform::Buttons::YesNo,
                             platform::Icon::None) == platform::Answer::Yes)
        doTimerStop();
}

void frmTimeSheetNew::btnHelp_Click()
{
    globalCode::LaunchHTMLHelp(globalCode::helpFile(), this, 6000);
}

void frmTimeSheetNew::btnExit_Click()
{
    // Closing the screen leaves the task timer running.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void frmTimeSheetNew::mnuAddToFavorites_Click()
{
    // Uses the project of whichever entry was last picked into timEdit.
    timesheetCode::addToFavorites(state().timEdit.lngProjectID);
}

void frmTimeSheetNew::mnuFavorite_Click(int slot)
{
    // A favourite opens the dialog as a new entry of that slot's project.
    addFavoriteTime(timesheetCode::favoriteProjectID(slot));
}

void frmTimeSheetNew::resizeColumns()
{
    // The three columns share the list's width 29:50:20.
    const int width = m_ui->lvwTimes->viewport()->width();
    // Integer shares: a 400-pixel viewport gives 116, 200 and 80, which leaves 4 pixels unused.
    m_ui->lvwTimes->setColumnWidth(timesheetCode::ProjectColumn, width * 29 / 100);
    m_ui->lvwTimes->setColumnWidth(timesheetCode::DescriptionColumn, width * 50 / 100);
    m_ui->lvwTimes->setColumnWidth(timesheetCode::HoursColumn, width * 20 / 100);
}

bool frmTimeSheetNew::eventFilter(QObject* watched, QEvent* event)
{
    // Runs on every viewport resize, so the shares follow the list's width.
    if (watched == m_ui->lvwTimes->viewport() && event->type() == QEvent::Resize)
        resizeColumns();
    // A missing day says so in its tool tip; other days leave the calendar's own.
    if (m_calendarGrid && watched == m_calendarGrid->viewport() &&
        event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_missingDays.contains(calendarDayAt(help->pos()))) {
            QToolTip::showText(help->globalPos(), NoTimeRecorded, m_calendarGrid->viewport());
            // Returning true consumes the event, so the calendar's own tool tip does not appear
            // for that day.
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    // A held key acts once, and Ctrl or Alt combinations pass on to the controls and the main
    // window.
    if (press->isAutoRepeat() || press->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QWidget::eventFilter(watched, event);
    // A key the control with the focus left alone travels on to its parents: it is seen once, at
    // the control.
    if (const QWidget* focus = QApplication::focusWidget(); focus && focus != watched)
        return QWidget::eventFilter(watched, event);
    bool handled = false;
    // handleKey runs under the error guard; a handled key is consumed, so the focused control
    // never sees it.
    runGuardedSlot(Module, QStringLiteral("Form_KeyUp"),
                   [&] { handled = handleKey(watched, press->key()); });
    return handled;
}

bool frmTimeSheetNew::handleKey(QObject* watched, int key)
{
    switch (key) {
    case Qt::Key_F3:
        addTime();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A button with the focus takes Enter as its own press.
        if (qobject_cast<QAbstractButton*>(watched))
            return false;
        editSelectedTime();
        return true;
    case Qt::Key_Delete:
        // Delete is taken from whichever control has the focus and goes through the same
        // confirmation as the button.
        deleteTime();
        return true;
    default:
        return false;
    }
}
