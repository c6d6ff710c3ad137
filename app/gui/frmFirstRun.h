#pragma once
// The first start of an installed program that has no database yet: make a new one, open one
// the office already has, or quit.

#include <QDialog>
#include <memory>

namespace Ui {
class frmFirstRun;
}

class frmFirstRun : public QDialog
{
    Q_OBJECT

public:
    enum class Choice { Create, Open, Quit };

    explicit frmFirstRun(QWidget* parent = nullptr);
    ~frmFirstRun() override;

    Choice choice() const { return m_choice; }

private:
    void choose(Choice choice);

    std::unique_ptr<Ui::frmFirstRun> m_ui;
    Choice m_choice = Choice::Quit;
};

namespace firstRun {

// At the first start of an installed program without a database, asks what to do and does it:
// a new database at the default location, or the location of an existing one written to the
// settings file. Answers whether start-up goes on; false when the user chose to quit or the
// choice could not be carried out (the user has been told why).
bool offer();

} // namespace firstRun
