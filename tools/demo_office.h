#pragma once
// The demonstration office that `tallyroll-admin create LOCATION --demo` puts into a new
// database: eight people of all four security levels, five customers, twelve projects and about
// four months of time entries ending on a given day.

#include "store/engine.h"

#include <QDate>
#include <QString>

namespace demoOffice {

struct Summary
{
    int users = 0;
    int projects = 0;
    int times = 0;
    int invoiced = 0;
};

// Adds the office to the (empty) tables of connection. Every user gets passwordDigest. The
// entries run over the weekdays of the four months up to and including lastDay; those older
// than six weeks are marked invoiced. The same lastDay always gives the same office. Runs inside
// whatever transaction the caller holds; raises a Failure when a row cannot be written.
Summary fill(Connection& connection, const QString& passwordDigest, const QDate& lastDay);

} // namespace demoOffice
