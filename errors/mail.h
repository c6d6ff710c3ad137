#pragma once
// Error reports by mail. A mail session sends plain-text messages to an SMTP relay through
// libcurl; one session keeps one connection open and sends every message of the session over
// it. The relay is handed in (the settings file names it); a user name and password, when the
// relay wants them, come only from the user's own ~/.netrc.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace errors {

// One message with one primary recipient. recipientAddress carries its address type, as in
// "SMTP:support@example.org"; only SMTP addresses can be sent.
struct MailMessage
{
    QString recipientName;
    QString recipientAddress;
    QString subject;
    QString body; // lines separated by CRLF
};

// Where mail goes and who it comes from, as the settings file says (iniCode::mailSettings).
struct MailSettings
{
    QString server;         // smtp://host:port or smtps://host:port
    QString sender;         // the envelope and From: address
    QString supportAddress; // where error reports go
};

// The error report to the support address: subject and body, with the time it was made.
MailMessage errorReportMessage(const QString& errorText, const QString& comments,
                               const QDateTime& when, const QString& supportAddress);

class MailSession
{
public:
    MailSession();
    ~MailSession(); // signs off
    MailSession(const MailSession&) = delete;
    MailSession& operator=(const MailSession&) = delete;

    // Opens the session on the relay named by the settings (nothing is sent yet). Raises a
    // Failure when the mail library cannot be started.
    void signOn(const MailSettings& settings);
    bool isSignedOn() const;
    // Sends one message without any dialog; raises a Failure carrying the mail library's error
    // number and message when the relay refuses it or cannot be reached.
    void send(const MailMessage& message);
    // Ends the session and its connection.
    void signOff();

    // The message as it goes to the relay: headers, an empty line, the body (for tests and
    // for the log of what was sent).
    static QByteArray formatMessage(const MailMessage& message, const QString& sender,
                                    const QDateTime& when);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace errors
