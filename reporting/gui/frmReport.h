#pragma once
// The reporting screen: a date range, the invoicing report, the detailed activity report (through
// the range dialog) and the marking of the range as invoiced. While a report runs the screen
// shows its progress, stays painted and takes no other input.

#include "reporting/reportingCode.h"

#include <QDate>
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

class MainFrame;

namespace Ui {
class frmReport;
}

class frmReport : public QWidget
{
    Q_OBJECT

public:
    explicit frmReport(MainFrame& main);
    ~frmReport() override;

    // The range as the pickers hold it, whole days, start first.
    QDate startDate() const;
    QDate endDate() const;
    // The progress of a report run from this screen: lblProgress, the bar beside it, and the
    // screen kept painted.
    reportingCode::Progress progress();
    // Runs work with the action buttons closed to input, and the bar hidden again afterwards.
    void runReport(const std::function<void()>& work);
    bool isRunning() const { return m_running; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void btnInvoicing_Click();
    void btnDetailedActivityReport_Click();
    void btnInvoiceMark_Click();
    void btnHelp_Click();
    void btnExit_Click();
    void keepPainted(bool now);

    std::unique_ptr<Ui::frmReport> m_ui;
    MainFrame& m_main;
    bool m_running = false;
    QElapsedTimer m_painted;
};
