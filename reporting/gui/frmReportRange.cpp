/*
 * Runs the range dialog of the detailed activity report: users are loaded into the unselected list
 * and moved between the two lists one highlighted item at a time. Both radio buttons share one
 * handler that enables the selection controls only while "selected users" is checked. On OK the
 * choice is packed into a UserChoice and handed, with the owning screen's dates, to that screen's
 * runReport; the dialog hides itself first and is accepted when runReport returns or throws.
 */
#include "reporting/gui/frmReportRange.h"

#include "errors/guarded_slots.h"
#include "records/gui/listFillers.h"
#include "reporting/gui/frmReport.h"
#include "reporting/reportingCode.h"
#include "ui_frmReportRange.h"

#include <QStyle>

namespace {

const QString Module = QStringLiteral("frmReportRange");

// Moves the highlighted item of `from` to the end of `to`, with its item data.
void moveHighlighted(QListWidget* from, QListWidget* to)
{
    const QList<QListWidgetItem*> highlighted = from->selectedItems();
    if (highlighted.isEmpty())
        return;
    // Only the first highlighted item moves; takeItem detaches it without deleting it, so the same
    // item, item data included, joins the other list.
    QListWidgetItem* item = from->takeItem(from->row(highlighted.first()));
    to->addItem(item);
    // Both highlights are cleared so the next move needs a fresh choice.
    to->clearSelection();
    from->clearSelection();
}

} // namespace

frmReportRange::frmReportRange(frmReport& report)
    : QDialog(&report)
    , m_ui(std::make_unique<Ui::frmReportRange>())
    , m_report(report)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmReportRange"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // SetFixedSize holds the dialog at its layout's size hint.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_ui->btnSelect->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_ui->btnUnselect->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));

    connectGuarded(m_ui->optAll, &QAbstractButton::toggled, this, Module,
                   QStringLiteral("optAll_Click"), [this] { optAll_Click(); });
    // Both toggles call optAll_Click, which reads only optSelected, so a switch that toggles both
    // buttons twice ends in the same state.
    connectGuarded(m_ui->optSelected, &QAbstractButton::toggled, this, Module,
                   QStringLiteral("optSelected_Click"), [this] { optAll_Click(); });
    // A highlight in one list takes the highlight from the other.
    connectGuarded(m_ui->lstSelected, &QListWidget::itemSelectionChanged, this, Module,
                   QStringLiteral("lstSelected_Click"), [this] {
                       // Only a non-empty highlight clears the other list; that clearing fires the
                       // other handler with an empty selection, which then does nothing, so the
                       // two handlers do not call each other endlessly.
                       if (!m_ui->lstSelected->selectedItems().isEmpty())
                           m_ui->lstUnselected->clearSelection();
                   });
    connectGuarded(m_ui->lstUnselected, &QListWidget::itemSelectionChanged, this, Module,
                   QStringLiteral("lstUnselected_Click"), [this] {
                       if (!m_ui->lstUnselected->selectedItems().isEmpty())
                           m_ui->lstSelected->clearSelection();
                   });
    connectGuarded(m_ui->btnSelect, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnSelect_Click"), [this] { moveUserToSelected(); });
    connectGuarded(m_ui->btnUnselect, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnUnselect_Click"), [this] { moveUserToUnselected(); });
    connectGuarded(m_ui->btnOK, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnOK_Click"), [this] { btnOK_Click(); });
    connectGuarded(m_ui->btnExit, &QAbstractButton::clicked, this, Module,
                   QStringLiteral("btnExit_Click"), [this] { reject(); });
    // Called directly; fillUserListBox reports its own failures.
    Form_Load();
}

frmReportRange::~frmReportRange() = default;

void frmReportRange::Form_Load()
{
    globalCode::fillUserListBox(m_ui->lstUnselected);
    m_ui->lstUnselected->clearSelection();
    // The dialog opens on "Report on all users", the selection closed.
    m_ui->optAll->setChecked(true);
    // Called explicitly because setChecked emits no toggled signal when optAll was already
    // checked.
    optAll_Click();
    m_ui->optAll->setFocus();
}

void frmReportRange::optAll_Click()
{
    const bool selecting = m_ui->optSelected->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->fraRangeReporting), static_cast<QWidget*>(m_ui->lstSelected),
          static_cast<QWidget*>(m_ui->lstUnselected), static_cast<QWidget*>(m_ui->btnSelect),
          static_cast<QWidget*>(m_ui->btnUnselect), static_cast<QWidget*>(m_ui->Label2)})
        control->setEnabled(selecting);
}

void frmReportRange::moveUserToSelected()
{
    moveHighlighted(m_ui->lstUnselected, m_ui->lstSelected);
}

void frmReportRange::moveUserToUnselected()
{
    moveHighlighted(m_ui->lstSelected, m_ui->lstUnselected);
}

void frmReportRange::btnOK_Click()
{
    // Hidden first so only the reporting screen shows while the report runs.
    hide();
    reportingCode::UserChoice users;
    users.allUsers = m_ui->optAll->isChecked();
    for (int i = 0; i < m_ui->lstSelected->count(); ++i) {
        const QListWidgetItem* item = m_ui->lstSelected->item(i);
        // The identifier comes from the item data fillUserListBox set, with the shown name beside
        // it.
        users.selected.append({item->data(Qt::UserRole).toInt(), item->text()});
    }
    // The number of users left unchosen goes along with the selection.
    users.unselectedLeft = m_ui->lstUnselected->count();
    // The dates are read now from the owning screen's pickers.
    const QDate start = m_report.startDate();
    const QDate end = m_report.endDate();
    // The dialog closes whatever the report did.
    struct Close
    {
        frmReportRange* dialog;
        // Accepting in a destructor makes exec in btnDetailedActivityReport_Click return whether
        // runReport returns or throws.
        ~Close() { dialog->accept(); }
    } close{this};
    // The lambda captures by reference, which holds because runReport calls it before returning;
    // when the screen is already running, it is not called at all.
    m_report.runReport(
        [&] { reportingCode::getDetailedTimeReport(start, end, users, m_report.progress()); });
}
