#pragma once
// The range dialog of the detailed activity report: all users, or the users moved into the
// selected list; OK runs the report over the reporting screen's dates.

#include <QDialog>
#include <memory>

class frmReport;

namespace Ui {
class frmReportRange;
}

class frmReportRange : public QDialog
{
    Q_OBJECT

public:
    explicit frmReportRange(frmReport& report);
    ~frmReportRange() override;

    // Moves the highlighted user of one list to the end of the other; nothing highlighted,
    // nothing moves.
    void moveUserToSelected();
    void moveUserToUnselected();

private:
    void Form_Load();
    void optAll_Click();
    void btnOK_Click();

    std::unique_ptr<Ui::frmReportRange> m_ui;
    frmReport& m_report;
};
