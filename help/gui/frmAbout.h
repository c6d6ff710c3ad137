#pragma once
// The About box: the program's title, version and description, the maker's addresses and the
// system information.

#include <QDialog>
#include <memory>

namespace Ui {
class frmAbout;
}

class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);
    ~frmAbout() override;

    // Shows the system information, or "System Information Is Unavailable At This Time".
    void StartSysInfo();

private:
    void Form_Load();
    void Label1_Click();
    void Label3_Click();
    void Label4_Click();

    std::unique_ptr<Ui::frmAbout> ui;
};
