#pragma once
// The options screen: where this installation finds its database, dated backups of it, clearing
// the logins of desks that stopped without logging out, and the export of every record.

#include <QDialog>
#include <memory>

class MainFrame;

namespace Ui {
class frmOptions;
}

class frmOptions : public QDialog
{
    Q_OBJECT

public:
    explicit frmOptions(MainFrame& main);
    ~frmOptions() override;

    // The name of the open-file dialog of Browse, for those who drive it.
    static QString openDialogName();

private:
    void Form_Load();
    void btnBrowseDatabase_Click();
    void btnOK_Click();
    void btnBackupDatabase_Click();
    void btnClearLoggedInUsers_Click();
    void btnExportAll_Click();
    void btnHelp_Click();

    std::unique_ptr<Ui::frmOptions> m_ui;
    QString strLoadedLocation;
};
