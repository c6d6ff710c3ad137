#pragma once
// The project maintenance screen: every project in a list on the left, the project being edited
// on the right. It edits the program's prjEdit and keeps the last loaded or saved state in
// prjSaved; the shared edit mode says whether it is idle, adding or editing.

#include "records/clsProject.h"

#include <QWidget>
#include <memory>

class BoxChecks;
class ListColumns;
class MainFrame;
class QKeyEvent;
class QLineEdit;
class QTreeWidgetItem;

namespace Ui {
class frmProjectMaintenance;
}
namespace projectMaintenanceCode {
struct BookedHours;
}

class frmProjectMaintenance : public QWidget
{
    Q_OBJECT

public:
    explicit frmProjectMaintenance(MainFrame& main, QWidget* parent = nullptr);
    ~frmProjectMaintenance() override;

    // Puts the screen into adding mode with an empty project created today (New, the pop-up's
    // "&Add Project").
    void addProject();
    // Deletes the selected project and all its time entries after asking (Delete, the pop-up's
    // "&Delete Project").
    void deleteProject();
    // Starts a new project with every value of the project on the screen but its number (the
    // pop-up's "&Copy Project").
    void copyProject();

protected:
    // Enter in any control that does not use it itself presses the default button, OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void lvwProjects_ItemClick();
    void btnOK_Click();
    void btnCancel_Click();
    void btnHelp_Click();
    void budgetChanged(QLineEdit* box);
    bool budgetCheck(QLineEdit* box);
    bool textCheck(QLineEdit* box);
    bool dateCheck(QLineEdit* box);
    void comboClick(bool creator);
    void display(clsProject& project);
    // The hours booked on the project shown; nothing for no project or one not saved yet.
    void showBooked(const projectMaintenanceCode::BookedHours* booked);
    void refillList(qint32 selectId);
    void setMode(qint16 mode);
    void connectHandlers(MainFrame& main);
    Currency clsProject::*budgetOf(const QLineEdit* box) const;

    std::unique_ptr<Ui::frmProjectMaintenance> ui;
    BoxChecks* m_checks = nullptr;
    ListColumns* m_columns = nullptr;
    // The project whose row the details show in editing mode: the item selected before a load
    // that failed is selected again.
    QString m_shownKey;
};

namespace projectMaintenanceCode {

// Switch the details' edit controls off or on; the buttons stay enabled.
void disableDisplay(frmProjectMaintenance* screen);
void enableDisplay(frmProjectMaintenance* screen);

} // namespace projectMaintenanceCode
