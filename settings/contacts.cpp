/*
 * Reads the contact and mail settings of section "default", trimming surrounding spaces from each.
 * mailSettings bundles the relay, the sender and the support address from the same reader.
 */
#include "settings/contacts.h"

#include "settings/iniCode.h"

namespace iniCode {
namespace {

QString setting(const QString& key)
{
    return readINIFile(QStringLiteral("default"), key).trimmed();
}

} // namespace

errors::MailSettings mailSettings()
{
    return errors::MailSettings{setting(QStringLiteral("SmtpServer")),
                                setting(QStringLiteral("SmtpSender")), supportAddress()};
}

QString supportAddress()
{
    return setting(QStringLiteral("SupportEmail"));
}

QString generalAddress()
{
    return setting(QStringLiteral("GeneralEmail"));
}

QString webSiteAddress()
{
    return setting(QStringLiteral("WebSite"));
}

} // namespace iniCode
