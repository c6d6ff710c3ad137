#pragma once
// The splash screen shown while the program starts.

#include <QDialog>
#include <memory>

namespace Ui {
class frmSplash;
}

class frmSplash : public QDialog
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

protected:
    // A key press, or a click on the frame, unloads the splash screen.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Form_Load();

    std::unique_ptr<Ui::frmSplash> ui;
};
