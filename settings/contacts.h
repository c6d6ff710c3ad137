#pragma once
// The settings that say where mail goes and how to reach the maker (section "default").

#include "errors/mail.h"

#include <QString>

namespace iniCode {

// The mail relay ("SmtpServer"), the sender ("SmtpSender") and the support address
// ("SupportEmail") of error reports.
errors::MailSettings mailSettings();

QString supportAddress(); // "SupportEmail"
QString generalAddress(); // "GeneralEmail"
QString webSiteAddress(); // "WebSite"

} // namespace iniCode
