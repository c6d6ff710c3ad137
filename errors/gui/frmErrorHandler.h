#pragma once
// The error report window: which error happened and where, a box for the user's comments, and
// a button that mails the report to the maker's support address.

#include "errors/failure.h"
#include "errors/mail.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class frmErrorHandler;
}

class frmErrorHandler : public QDialog
{
    Q_OBJECT

public:
    explicit frmErrorHandler(QWidget* parent = nullptr);
    ~frmErrorHandler() override;

    // Where the reports' mail goes, asked when a report is mailed.
    std::function<errors::MailSettings()> mailSettings;

    // Shows the report's text and empties the comment box.
    void showReport(const ErrorReport& report);

    // Closing the window (btnExit or the close box) ends the mail session.
    void done(int result) override;

private slots:
    void btnEmail_Click();
    void btnExit_Click();

private:
    std::unique_ptr<Ui::frmErrorHandler> ui;
    errors::MailSession m_session; // the mail session, opened by the first mail sent
};

namespace errors {
// Makes errorForm show this window, modal and without an owner; its reports are mailed as
// mailSettings says.
void installErrorWindow(std::function<MailSettings()> mailSettings);
} // namespace errors
