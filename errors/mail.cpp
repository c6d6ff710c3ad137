/*
 * Builds error-report mail and sends it to an SMTP relay through libcurl. errorReportMessage makes
 * the message; MailSession::signOn checks the settings and sets up one curl handle, send turns
 * each message into wire text with formatMessage and uploads it through readUpload, and signOff
 * releases the handle. The address and header helpers keep line breaks and angle brackets out of
 * SMTP commands and headers. Problems surface as a Failure with the Mail source, and a libcurl
 * error code becomes the Failure's number.
 */
#include "errors/mail.h"

#include "errors/failure.h"
#include "platform/platform.h"
#include "platform/version.h"

#include <QHostAddress>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace errors {
namespace {

const QString MailSource = QStringLiteral("Mail");

void startMailLibrary()
{
    // curl_global_init runs once per process, even across threads; its result is kept, so every
    // later call throws the same failure instead of retrying.
    static std::once_flag once;
    static CURLcode started = CURLE_OK;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (started != CURLE_OK)
        throw Failure(long(started), QString::fromUtf8(curl_easy_strerror(started)), MailSource);
}

// A mail address that can stand in an SMTP command and a header: something@something, with no
// blanks, controls or angle brackets.
bool isPlainAddress(const QString& address)
{
    // The @ needs text on both sides: "@x" gives 0 and "x@" gives size-1, both refused, and no @
    // at all gives -1.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1)
        return false;
    return std::none_of(address.cbegin(), address.cend(), [](QChar c) {
        // A comma or quote is refused too, so one address cannot become a list or a quoted local
        // part.
        return c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('<') ||
               c == QLatin1Char('>') || c == QLatin1Char(',') || c == QLatin1Char('"');
    });
}

// "SMTP:someone@example.org" or a bare address; any other address type cannot be sent.
QString smtpAddress(const QString& recipient)
{
    QString address = recipient.trimmed();
    // The prefix is matched in any case: "smtp:a@b" gives "a@b".
    if (address.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive))
        address = address.mid(5);
    if (!isPlainAddress(address))
        throw Failure(Failure::MailFailed,
                      QStringLiteral("Invalid recipient address: ") + recipient, MailSource);
    return address;
}

// Header text: plain ASCII as it is, anything else encoded (RFC 2047); never a line break.
QByteArray headerText(const QString& text)
{
    QString line = text;
    // Line breaks become spaces so the text can never start a new header line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Only printable ASCII, 0x20 to 0x7e, stays as it is; a tab or any accented letter makes the
    // whole text one encoded word.
    const bool plain = std::all_of(line.cbegin(), line.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f;
    });
    if (plain)
        return line.toLatin1();
    return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

// A display name with its address: Velquor Software <support@example.org>.
QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.isEmpty())
        return '<' + address.toLatin1() + '>';
    QByteArray shown = headerText(name);
    static const QByteArray specials = "()<>[]:;@\\,.\"";
    // An encoded word is never quoted; a name holding a special such as a comma is quoted with its
    // backslashes and quotes escaped, so Smith, J becomes "Smith, J" <address>.
    const bool quote =
        !shown.startsWith("=?") &&
        std::any_of(shown.cbegin(), shown.cend(), [](char c) { return specials.contains(c); });
    if (quote)
        shown = '"' + shown.replace('\\', "\\\\").replace('"', "\\\"") + '"';
    return shown + " <" + address.toLatin1() + '>';
}

// Every line break as CRLF.
QByteArray crlfLines(const QString& text)
{
    QString t = text;
    // The order matters: CRLF becomes LF before a lone CR does, and only then does every LF become
    // CRLF, so "a\rb\r\nc" gives "a\r\nb\r\nc" with no doubled CR.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

QByteArray rfc2822Date(const QDateTime& when)
{
    // Minutes east of UTC: +5:30 is 19800 seconds, 330 minutes, written "+0530"; -3:30 gives -210
    // and "-0330".
    const int offset = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English whatever the system language.
    return (QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone)
        .toLatin1();
}

struct Upload
{
    QByteArray data;
    qsizetype position = 0;
};

// libcurl calls this until it returns 0; each call copies at most size*count bytes from position,
// so 1000 bytes through a 640-byte buffer go as 640, 360, then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t left = size_t(upload->data.size() - upload->position);
    const size_t part = std::min(size * count, left);
    std::memcpy(buffer, upload->data.constData() + upload->position, part);
    upload->position += qsizetype(part);
    return part;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

MailMessage errorReportMessage(const QString& errorText, const QString& comments,
                               const QDateTime& when, const QString& supportAddress)
{
    const QString crlf = QStringLiteral("\r\n");
    // The body's date and time follow the system locale, unlike the Date header.
    const QLocale locale = QLocale::system();
    MailMessage message;
    message.recipientName = QStringLiteral("Velquor Software");
    // The SMTP: prefix is what smtpAddress strips again in send; the support address is first
    // checked there.
    message.recipientAddress = QStringLiteral("SMTP:") + supportAddress;
    message.subject = QStringLiteral("Error Report for ") + platform::productName();
    message.body = QStringLiteral("App Name: ") + platform::productName() + QLatin1Char(' ') +
                   globalCode::versionNumber() + crlf + crlf +
                   locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(when.time(), QLocale::ShortFormat) + crlf + crlf +
                   QStringLiteral("Error Message:") + crlf + errorText + crlf + crlf +
                   QStringLiteral("User Notes:") + crlf + comments + crlf;
    return message;
}

struct MailSession::Private
{
    CURL* curl = nullptr;
    MailSettings settings;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

MailSession::MailSession()
    : d(std::make_unique<Private>())
{}

MailSession::~MailSession()
{
    signOff();
}

void MailSession::signOn(const MailSettings& settings)
{
    // A second signOn keeps the first settings until signOff.
    if (d->curl)
        return;
    const QUrl server(settings.server, QUrl::StrictMode);
    const QString scheme = server.scheme().toLower();
    if (!server.isValid() || server.host().isEmpty() ||
        (scheme != QLatin1String("smtp") && scheme != QLatin1String("smtps")))
        throw Failure(Failure::MailFailed,
                      QStringLiteral("The mail server setting is not an smtp:// or smtps:// "
                                     "address: ") +
                          settings.server,
                      MailSource);
    // The settings file is no place for a password: the relay's credentials live in ~/.netrc.
    if (!server.userInfo().isEmpty())
        throw Failure(Failure::MailFailed,
                      QStringLiteral("The mail server setting must not hold a user name or "
                                     "password; put them in ~/.netrc"),
                      MailSource);
    // The sender is checked because it goes both into MAIL FROM and into the From header.
    if (!isPlainAddress(settings.sender))
        throw Failure(Failure::MailFailed,
                      QStringLiteral("Invalid sender address: ") + settings.sender, MailSource);

    // All checks come before the library starts and before a handle exists, so a refused setting
    // leaves nothing to release.
    startMailLibrary();
    CURL* curl = curl_easy_init();
    if (!curl)
        throw Failure(long(CURLE_FAILED_INIT), QStringLiteral("The mail library could not start"),
                      MailSource);
    const QByteArray url = server.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Credentials come from the user's netrc when it has an entry for the host; otherwise none are
    // sent.
    curl_easy_setopt(curl, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    // A relay elsewhere must speak TLS before any credential goes to it; the local relay may not.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(isLoopbackHost(server.host()) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    // Seconds: 20 to connect, 120 for the whole transfer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The buffer lives in Private so it outlives every transfer made on the handle.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readUpload);
    // The handle is stored only once fully set up, so isSignedOn is true only for a usable
    // session.
    d->curl = curl;
    d->settings = settings;
}

bool MailSession::isSignedOn() const
{
    return d->curl != nullptr;
}

void MailSession::send(const MailMessage& message)
{
    if (!d->curl)
        throw Failure(Failure::MailFailed, QStringLiteral("The mail session is not signed on"),
                      MailSource);
    const QString recipient = smtpAddress(message.recipientAddress);
    // Upload lives on this stack only while curl_easy_perform runs.
    Upload upload{formatMessage(message, d->settings.sender, platform::clock().now()), 0};

    const QByteArray from = '<' + d->settings.sender.toLatin1() + '>';
    const QByteArray to = '<' + recipient.toLatin1() + '>';
    curl_slist* recipients = curl_slist_append(nullptr, to.constData());
    if (!recipients)
        throw Failure(Failure::OutOfMemory, QStringLiteral("Out of memory"), MailSource);
    curl_easy_setopt(d->curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    // Cleared so that text left by an earlier send is not taken for this one's error.
    d->errorBuffer[0] = '\0';
    const CURLcode result = curl_easy_perform(d->curl);
    // The recipient list and upload are taken off the handle before they are freed or go out of
    // scope, so the next send never meets their stale pointers.
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(d->curl, CURLOPT_READDATA, static_cast<void*>(nullptr));
    curl_slist_free_all(recipients);
    if (result != CURLE_OK) {
        // libcurl's own detail when it wrote one, otherwise the generic text for the code.
        const QString text = d->errorBuffer[0] ? QString::fromUtf8(d->errorBuffer)
                                               : QString::fromUtf8(curl_easy_strerror(result));
        throw Failure(long(result), text, MailSource);
    }
}

void MailSession::signOff()
{
    if (!d->curl)
        return;
    curl_easy_cleanup(d->curl); // says QUIT on the open connection
    // Null again, so a second signOff or the destructor does nothing and signOn can open a new
    // session.
    d->curl = nullptr;
}

QByteArray MailSession::formatMessage(const MailMessage& message, const QString& sender,
                                      const QDateTime& when)
{
    // formatMessage checks the recipient itself, so called alone it refuses the same addresses
    // send does.
    const QString recipient = smtpAddress(message.recipientAddress);
    QByteArray text;
    text += "Date: " + rfc2822Date(when) + "\r\n";
    text += "From: " + mailbox(platform::productName(), sender) + "\r\n";
    text += "To: " + mailbox(message.recipientName, recipient) + "\r\n";
    text += "Subject: " + headerText(message.subject) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    // 8bit because the body goes as raw UTF-8 without any transfer encoding.
    text += "Content-Transfer-Encoding: 8bit\r\n";
    // The empty line ends the headers; the body follows.
    text += "\r\n";
    text += crlfLines(message.body);
    return text;
}

} // namespace errors
