/*
 * The project maintenance screen: a project list, detail boxes, budget boxes with their total, and
 * a booked-hours summary, all bound to the shared program state. state().prjEdit holds the record
 * being edited, prjSaved a copy for Cancel, and intEditMode chooses what OK does (add, edit or
 * only refresh). Selecting a row loads the project into prjEdit. Each Display() of a record calls
 * back into display() here, which fills the boxes and pushes combo and budget values into prjEdit.
 * Box checks store a value into prjEdit as the operator leaves its box. Every button, menu and
 * list handler passes BoxChecks::gate() first, so a refused box stops the action.
 */
#include "maintenance/gui/frmProjectMaintenance.h"

#include "errors/failure.h"
#include "errors/guarded_slots.h"
#include "help/gui/html_help.h"
#include "maintenance/boxRules.h"
#include "maintenance/gui/boxChecks.h"
#include "maintenance/gui/listScreen.h"
#include "maintenance/projectHours.h"
#include "platform/gui/main_frame.h"
#include "platform/platform.h"
#include "records/cascadeDeletes.h"
#include "records/dates.h"
#include "records/gui/listFillers.h"
#include "records/program_state.h"
#include "ui_frmProjectMaintenance.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>

using namespace projectMaintenanceCode;

namespace {

const QString Module = QStringLiteral("frmProjectMaintenance");

// Written to state().intEditMode; btnOK_Click switches on it, and any value other than these two
// only refreshes.
enum : qint16 { Idle = 0, Adding = 1, Editing = 2 };

// The amount a box holds for the total: a box that holds no number counts nothing.
Currency amountIn(const QLineEdit* box)
{
    // A number beyond the range of currency still throws from readAmount; only text that is no
    // number counts as zero.
    return readAmount(box->text()).value_or(Currency{});
}

} // namespace

frmProjectMaintenance::frmProjectMaintenance(MainFrame& main, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::frmProjectMaintenance>())
{
    ui->setupUi(this);
    m_columns = new ListColumns(ui->lvwProjects, {0.35, 0.55});
    // Parented to this screen, so the checks and their event filters go away with it.
    m_checks = new BoxChecks(this, Module);
    // The record shows itself on the screen opened last. Screens are released some time after
    // they close, when the next one may be open already: a closed screen shows nothing.
    clsProject::setDisplayHandler([screen = QPointer<frmProjectMaintenance>(this)](clsProject& p) {
        if (screen)
            screen->display(p);
    });
    connectHandlers(main);
    Form_Load();
}

frmProjectMaintenance::~frmProjectMaintenance() = default;

void frmProjectMaintenance::connectHandlers(MainFrame& main)
{
    // Every connection made through this runs its handler guarded under Module and the given
    // procedure name.
    const auto on = [this](auto* sender, auto signal, const char* procedure, auto handler) {
        connectGuarded(sender, signal, this, Module, QString::fromLatin1(procedure), handler);
    };
    // A click or the arrow keys select a project.
    on(ui->lvwProjects, &QTreeWidget::itemSelectionChanged, "lvwProjects_ItemClick",
       [this] { lvwProjects_ItemClick(); });
    on(ui->lvwProjects->header(), &QHeaderView::sectionClicked, "lvwProjects_ColumnClick",
       [this](int column) { m_columns->columnClick(column); });
    // main is captured by reference, so the MainFrame must outlive this screen's connections.
    on(ui->lvwProjects, &QWidget::customContextMenuRequested, "lvwProjects_MouseDown",
       [this, &main](const QPoint& at) {
           maintenanceScreens::showPopup(main.menu(QStringLiteral("mnuProjectMaintenancePopup")),
                                         ui->lvwProjects, at);
       });
    on(ui->btnNew, &QPushButton::clicked, "btnNew_Click", [this] {
        if (m_checks->gate())
            addProject();
    });
    on(ui->btnDelete, &QPushButton::clicked, "btnDelete_Click", [this] {
        if (m_checks->gate())
            deleteProject();
    });
    // OK runs its own gate inside btnOK_Click; Cancel runs none, because it throws the typed text
    // away anyway.
    on(ui->btnOK, &QPushButton::clicked, "btnOK_Click", [this] { btnOK_Click(); });
    on(ui->btnCancel, &QPushButton::clicked, "btnCancel_Click", [this] { btnCancel_Click(); });
    on(ui->btnHelp, &QPushButton::clicked, "btnHelp_Click", [this] { btnHelp_Click(); });
    on(ui->btnExit, &QPushButton::clicked, "btnExit_Click",
       [this] { maintenanceScreens::closeScreen(this); });
    if (QAction* item = main.menuItem(QStringLiteral("mnuAddProject")))
        on(item, &QAction::triggered, "mnuAddProject_Click", [this] {
            if (m_checks->gate())
                addProject();
        });
    if (QAction* item = main.menuItem(QStringLiteral("mnuDeleteProject")))
        on(item, &QAction::triggered, "mnuDeleteProject_Click", [this] {
            if (m_checks->gate())
                deleteProject();
        });
    if (QAction* item = main.menuItem(QStringLiteral("mnuCopyProject")))
        on(item, &QAction::triggered, "mnuCopyProject_Click", [this] {
            if (m_checks->gate())
                copyProject();
        });

    // currentIndexChanged also fires on changes made in code; display() blocks it and calls
    // comboClick itself.
    on(ui->cboCreatedBy, &QComboBox::currentIndexChanged, "cboCreatedBy_Click",
       [this] { comboClick(true); });
    on(ui->cboManager, &QComboBox::currentIndexChanged, "cboManager_Click",
       [this] { comboClick(false); });

    const struct
    {
        QLineEdit* box;
        const char* change;
        const char* validate;
    } budgets[] = {
        {ui->txtEstimatedLabour, "txtEstimatedLabour_Change", "txtEstimatedLabour_Validate"},
        {ui->txtEstimatedMaterial, "txtEstimatedMaterial_Change", "txtEstimatedMaterial_Validate"},
        {ui->txtEstimatedTravel, "txtEstimatedTravel_Change", "txtEstimatedTravel_Validate"},
    };
    for (const auto& budget : budgets) {
        QLineEdit* box = budget.box;
        // textChanged also fires when display() or a check sets the text, so the total and the
        // record follow programmatic changes too.
        on(box, &QLineEdit::textChanged, budget.change, [this, box] { budgetChanged(box); });
        m_checks->add(box, QString::fromLatin1(budget.validate),
                      [this, box] { return budgetCheck(box); });
    }
    for (QLineEdit* box : {ui->txtProjectNumber, ui->txtProjectName, ui->txtCustomer})
        m_checks->add(box, box->objectName() + QStringLiteral("_Validate"),
                      [this, box] { return textCheck(box); });
    for (QLineEdit* box : {ui->txtDateCreated, ui->txtDateClosed})
        m_checks->add(box, box->objectName() + QStringLiteral("_Validate"),
                      [this, box] { return dateCheck(box); });
    // The description is never refused; this is the only place where its text reaches the record,
    // on leaving the box or at a gate.
    m_checks->add(
        ui->txtProjectDescription, QStringLiteral("txtProjectDescription_Validate"), [this] {
            state().prjEdit.strProjectDescription = ui->txtProjectDescription->toPlainText();
            return true;
        });
}

void frmProjectMaintenance::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Enter, keypad or main, acts as OK; with Shift, Ctrl or Alt the key goes to the
    // base handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ui->btnOK->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmProjectMaintenance::Form_Load()
{
    try {
        ProgramState& s = state();
        refillList(0);
        s.prjEdit.clear();
        s.prjSaved.clear();
        s.prjEdit.Display();
        fillUserCombo(ui->cboCreatedBy);
        fillUserCombo(ui->cboManager);
        disableDisplay(this);
        setMode(Idle);
        ui->lblTotal->setText(QStringLiteral("0"));
        showBooked(nullptr);
        maintenanceScreens::selectQuietly(ui->lvwProjects, QString());
    } catch (...) {
        errorForm(Module, QStringLiteral("Form_Load"));
    }
}

void frmProjectMaintenance::setMode(qint16 mode)
{
    state().intEditMode = mode;
}

void frmProjectMaintenance::refillList(qint32 selectId)
{
    {
        // Blocked so that filling the list does not fire itemSelectionChanged and load a project.
        const QSignalBlocker quiet(ui->lvwProjects);
        globalCode::fillProjectListView(ui->lvwProjects, selectId);
        m_columns->reapply();
    }
    // m_shownKey is the key of the project the details show, used to put the selection back after
    // a refusal or failure; "" means none.
    m_shownKey = selectId > 0 ? globalCode::makeItemKey(selectId) : QString();
}

void frmProjectMaintenance::lvwProjects_ItemClick()
{
    QTreeWidgetItem* item = maintenanceScreens::selectedItem(ui->lvwProjects);
    if (!item || globalCode::checkSelected(ui->lvwProjects) == -1)
        return;
    if (!m_checks->gate()) {
        // The box being typed in must be corrected first: the list stays as it was.
        maintenanceScreens::selectQuietly(ui->lvwProjects, m_shownKey);
        return;
    }
    ProgramState& s = state();
    const QString key = globalCode::itemKey(item);
    // The row is read before anything on the screen changes: when it cannot be read, the list
    // and the details stay as they were.
    clsProject loaded;
    // The record is loaded into a separate object, so a failure below leaves prjEdit untouched.
    s.prjEdit.copyProject(loaded);
    BookedHours booked;
    try {
        const qint32 id = globalCode::getIDFromKey(key);
        loaded.loadProject(id);
        booked = bookedHours(id);
    } catch (...) {
        maintenanceScreens::selectQuietly(ui->lvwProjects, m_shownKey);
        // Rethrown so the guard reports the failure after the selection has been put back.
        throw;
    }
    enableDisplay(this);
    setMode(Editing);
    m_shownKey = key;
    loaded.copyProject(s.prjEdit);
    s.prjEdit.Display();
    // The displayed record becomes the saved copy that Cancel returns to.
    s.prjEdit.copyProject(s.prjSaved);
    showBooked(&booked);
}

void frmProjectMaintenance::addProject()
{
    ProgramState& s = state();
    setMode(Adding);
    s.prjEdit.clear();
    s.prjSaved.clear();
    s.prjEdit.Display();
    showBooked(nullptr);
    enableDisplay(this);
    // Set after Display(), which would otherwise show the cleared record's date; the box and the
    // record are both given today.
    s.prjEdit.datCreated = platform::clock().today();
    ui->txtDateCreated->setText(dateText(s.prjEdit.datCreated));
}

void frmProjectMaintenance::copyProject()
{
    ProgramState& s = state();
    clsProject copy;
    // Taken before addProject clears prjEdit; the copy then keeps the original's dates, because
    // copy.Display() and copyProject overwrite the date addProject set.
    s.prjEdit.copyProject(copy);
    addProject();
    // The number is emptied so the copy cannot be saved until a new number is typed.
    copy.strProjectNumber = QStringLiteral("");
    copy.Display();
    copy.copyProject(s.prjEdit);
}

void frmProjectMaintenance::btnOK_Click()
{
    if (!m_checks->gate())
        return;
    ProgramState& s = state();
    switch (s.intEditMode) {
    case Adding: {
        if (s.prjEdit.strProjectName.isEmpty() || s.prjEdit.strProjectNumber.isEmpty()) {
            platform::messageBox(
                QStringLiteral("Not all fields filled in correctly, please return and correct"),
                platform::Buttons::Ok);
            return;
        }
        s.prjEdit.addProject();
        // The new row's id is taken as the latest project, which the list then selects and the
        // screen keeps editing.
        const qint32 id = s.prjEdit.getLatestProject();
        refillList(id);
        s.prjEdit.Display();
        setMode(Editing);
        const BookedHours booked = bookedHours(id);
        showBooked(&booked);
        return;
    }
    case Editing: {
        QTreeWidgetItem* item = maintenanceScreens::selectedItem(ui->lvwProjects);
        // When the selection has been lost, m_shownKey still names the project the details show.
        const QString key = item ? globalCode::itemKey(item) : m_shownKey;
        const qint32 id = globalCode::getIDFromKey(key);
        s.prjEdit.editProject(id);
        refillList(id);
        s.prjEdit.Display();
        return;
    }
    default:
        refillList(0);
        s.prjEdit.Display();
        return;
    }
}

void frmProjectMaintenance::btnCancel_Click()
{
    ProgramState& s = state();
    // In Adding mode prjSaved is the cleared record, so Cancel empties the boxes.
    m_checks->forgetPending();
    s.prjSaved.copyProject(s.prjEdit);
    s.prjEdit.Display();
}

void frmProjectMaintenance::btnHelp_Click()
{
    globalCode::LaunchHTMLHelp(globalCode::helpFile(), this, 2000);
}

void frmProjectMaintenance::deleteProject()
{
    QTreeWidgetItem* item = maintenanceScreens::selectedItem(ui->lvwProjects);
    if (!item || globalCode::checkSelected(ui->lvwProjects) == -1)
        return;
    const platform::Answer answer = platform::messageBox(
        QStringLiteral("Warning: all times associated with this project will also be "
                       "deleted\n\nAre you sure you wish to continue?"),
        platform::Buttons::YesNo, platform::Icon::Warning, QStringLiteral("Deletion Warning"));
    if (answer != platform::Answer::Yes)
        return;
    const qint32 id = globalCode::getIDFromKey(globalCode::itemKey(item));
    // The times and the project go together or not at all.
    timesheetCode::deleteProjectAndTimes(id);

    ProgramState& s = state();
    refillList(0);
    s.prjEdit.clear();
    s.prjSaved.clear();
    s.prjEdit.Display();
    showBooked(nullptr);
    disableDisplay(this);
    setMode(Idle);
}

// Maps a budget box to its record field as a pointer to member; any box other than labour or
// material maps to travel.
Currency clsProject::*frmProjectMaintenance::budgetOf(const QLineEdit* box) const
{
    if (box == ui->txtEstimatedLabour)
        return &clsProject::curBudgetLabour;
    if (box == ui->txtEstimatedMaterial)
        return &clsProject::curBudgetMaterial;
    return &clsProject::curBudgetTravel;
}

void frmProjectMaintenance::budgetChanged(QLineEdit* box)
{
    // A failure (a number beyond the range of currency) leaves the total as it was.
    const std::optional<Currency> amount = readAmount(box->text());
    Currency total;
    for (QLineEdit* other :
         {ui->txtEstimatedLabour, ui->txtEstimatedMaterial, ui->txtEstimatedTravel})
        if (other != box)
            total = addAmounts(total, amountIn(other));
    if (amount) {
        total = addAmounts(total, *amount);
        state().prjEdit.*budgetOf(box) = *amount;
    }
    ui->lblTotal->setText(amountText(total));
}

bool frmProjectMaintenance::budgetCheck(QLineEdit* box)
{
    // Read before parsing so the record's value can be put back into the box.
    const Currency recorded = state().prjEdit.*budgetOf(box);
    bool number = false;
    try {
        number = readAmount(box->text()).has_value();
    } catch (...) {
        // Beyond the range of currency: said in the error window, and the record's budget
        // comes back.
        box->setText(amountText(recorded));
        throw;
    }
    if (number)
        return true;
    platform::messageBox(QStringLiteral("Numeric Value Required"), platform::Buttons::Ok);
    // The reset text fires budgetChanged, so the total matches the record again.
    box->setText(amountText(recorded));
    return false;
}

bool frmProjectMaintenance::textCheck(QLineEdit* box)
{
    clsProject& p = state().prjEdit;
    const QString text = box->text();
    QString refusal;
    if (box == ui->txtProjectNumber)
        refusal = projectNumberRefusal(text);
    else if (box == ui->txtProjectName)
        refusal = projectNameRefusal(text);
    else
        refusal = customerRefusal(text);
    if (!refusal.isEmpty()) {
        platform::messageBox(refusal, platform::Buttons::Ok);
        // Only the project number is reset; a refused name or customer keeps its text while the
        // box takes the focus back.
        if (box == ui->txtProjectNumber)
            box->setText(p.strProjectNumber);
        return false;
    }
    if (box == ui->txtProjectNumber)
        p.strProjectNumber = text;
    else if (box == ui->txtProjectName)
        p.strProjectName = text;
    else
        p.strCustomer = text;
    return true;
}

bool frmProjectMaintenance::dateCheck(QLineEdit* box)
{
    const QString text = box->text();
    if (text.isEmpty())
        return true; // an empty box leaves the record's date as it was
    const std::optional<QDate> date = readDate(text);
    if (!date) {
        platform::messageBox(QStringLiteral("Valid Date Required"), platform::Buttons::Ok);
        return false;
    }
    clsProject& p = state().prjEdit;
    (box == ui->txtDateCreated ? p.datCreated : p.datClosed) = *date;
    return true;
}

void frmProjectMaintenance::comboClick(bool creator)
{
    clsProject& p = state().prjEdit;
    if (creator)
        p.lngCreatedByID = getComboItemID(ui->cboCreatedBy);
    else
        p.lngManagerID = getComboItemID(ui->cboManager);
}

void frmProjectMaintenance::display(clsProject& project)
{
    // Forgotten first, so a check waiting for a box does not run on the text that is about to
    // replace it.
    m_checks->forgetPending();
    ui->txtProjectNumber->setText(project.strProjectNumber);
    ui->txtProjectName->setText(project.strProjectName);
    ui->txtProjectDescription->setPlainText(project.strProjectDescription);
    ui->txtCustomer->setText(project.strCustomer);
    ui->txtDateCreated->setText(dateText(project.datCreated));
    ui->txtDateClosed->setText(dateText(project.datClosed));
    // Selecting an entry counts as the operator's click, also when it is the one selected.
    const qint32 creator = project.lngCreatedByID;
    const qint32 manager = project.lngManagerID;
    {
        const QSignalBlocker quiet(ui->cboCreatedBy);
        // An id below 1 shows no entry; comboClick then stores whatever the combo now holds.
        ui->cboCreatedBy->setCurrentIndex(creator < 1 ? -1
                                                      : findComboIndex(ui->cboCreatedBy, creator));
    }
    comboClick(true);
    {
        const QSignalBlocker quiet(ui->cboManager);
        ui->cboManager->setCurrentIndex(manager < 1 ? -1 : findComboIndex(ui->cboManager, manager));
    }
    comboClick(false);
    const Currency labour = project.curBudgetLabour;
    const Currency material = project.curBudgetMaterial;
    const Currency travel = project.curBudgetTravel;
    ui->txtEstimatedLabour->setText(amountText(labour));
    ui->txtEstimatedMaterial->setText(amountText(material));
    ui->txtEstimatedTravel->setText(amountText(travel));
    // A text set to what the box held already tells no one: the record and the total follow
    // all the same.
    clsProject& p = state().prjEdit;
    p.curBudgetLabour = labour;
    p.curBudgetMaterial = material;
    p.curBudgetTravel = travel;
    // The total comes from the record's values, not from reading the boxes back.
    ui->lblTotal->setText(amountText(addAmounts(addAmounts(labour, material), travel)));
}

void frmProjectMaintenance::showBooked(const BookedHours* booked)
{
    // A null pointer clears all four labels, as for a new project or no project.
    ui->lblBookedTotal->setText(booked ? bookedText(booked->total) : QString());
    ui->lblBookedNotInvoiced->setText(booked ? bookedText(booked->notInvoiced) : QString());
    ui->lblBookedInvoiced->setText(booked ? bookedText(booked->invoiced) : QString());
    QString last;
    if (booked)
        last = booked->lastEntry.isValid() ? dateText(booked->lastEntry) : QStringLiteral("None");
    ui->lblLastEntry->setText(last);
}

namespace projectMaintenanceCode {
namespace {

// Controls are found by object name, and a name with no control is skipped; the list and the
// buttons are not included, so they stay usable while the details are disabled.
QList<QWidget*> editControls(frmProjectMaintenance* screen)
{
    QList<QWidget*> controls;
    for (const char* name :
         {"txtProjectNumber", "txtProjectName", "txtProjectDescription", "txtCustomer",
          "txtDateCreated", "txtDateClosed", "cboCreatedBy", "cboManager", "txtEstimatedLabour",
          "txtEstimatedMaterial", "txtEstimatedTravel"})
        if (auto* control = screen->findChild<QWidget*>(QString::fromLatin1(name)))
            controls << control;
    return controls;
}

} // namespace

void disableDisplay(frmProjectMaintenance* screen)
{
    for (QWidget* control : editControls(screen))
        control->setEnabled(false);
}

void enableDisplay(frmProjectMaintenance* screen)
{
    for (QWidget* control : editControls(screen))
        control->setEnabled(true);
}

} // namespace projectMaintenanceCode
