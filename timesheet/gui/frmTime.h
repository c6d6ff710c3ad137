#pragma once
// The time entry dialog: a project, a description and the hours of one entry (timEdit). The
// opener sets the edit mode first: 1 adds the entry, 2 writes it over its row.

#include <QDialog>
#include <memory>

class MainFrame;
class clsTime;

namespace Ui {
class frmTime;
}

class frmTime : public QDialog
{
    Q_OBJECT

public:
    frmTime(MainFrame& main, clsTime& record);
    ~frmTime() override;

    // Display of the time record: fills the boxes from the record and shows the dialog modally;
    // returns when it is closed.
    void Display();

    // The handler that clsTime::Display calls: the dialog over the main window.
    static void displayTime(MainFrame& main, clsTime& record);

public slots:
    // Escape and the window system's close request go the way of Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cboProject_Click();
    void txtDescription_Validate();
    // Checks and takes the hours; false (after telling the user, with the focus put back in the
    // box) when they are refused.
    bool txtTime_Validate();
    void btnOK_Click();
    void btnCancel_Click();
    void btnTimeTask_Click();
    void saveTime();
    // What leaving the boxes does, before a button acts; false when the hours are refused.
    bool leaveBoxes();
    void finish();

    std::unique_ptr<Ui::frmTime> m_ui;
    MainFrame& m_main;
    clsTime& m_record;
    bool m_timeTaken = true; // the hours box holds the hours the record has
    bool m_refusing = false; // a refusal is being shown
    bool m_closing = false;
};
