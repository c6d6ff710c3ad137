/*
 * Builds Failure objects and turns the exception being handled into an ErrorReport. errorForm
 * passes that report to the installed handler, or writes it to standard error when no handler is
 * set. The handler lives in the platform hooks, so setErrorFormHandler and errorForm share one
 * slot.
 */
#include "errors/failure.h"

#include "platform/hooks.h"
#include "platform/platform.h"

#include <QTextStream>
#include <new>

// what() must return a pointer that stays valid, so the UTF-8 bytes are kept in a member rather
// than made on each call.
Failure::Failure(long number, QString description, QString source)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_what(m_description.toUtf8())
{}

namespace {
ErrorFormHandler& handler()
{
    return platform::hooks().errorForm;
}
} // namespace

ErrorReport describeCurrentException(const QString& module, const QString& procedure)
{
    ErrorReport report;
    report.module = module;
    report.procedure = procedure;
    if (!std::current_exception())
        return report; // nothing is being handled: number 0, no description, no source
    try {
        // Rethrowing lets the catch clauses sort the exception by type. Failure and bad_alloc both
        // derive from std::exception, so they must be caught first or they would be reported as
        // InvalidProcedureCall.
        std::rethrow_exception(std::current_exception());
    } catch (const Failure& f) {
        report.number = f.number();
        report.description = f.description();
        report.source = f.source();
    } catch (const std::bad_alloc&) {
        report.number = Failure::OutOfMemory;
        report.description = QStringLiteral("Out of memory");
        report.source = QStringLiteral("TallyrollLite");
    } catch (const std::exception& e) {
        report.number = Failure::InvalidProcedureCall;
        report.description = QString::fromLocal8Bit(e.what());
        report.source = QStringLiteral("TallyrollLite");
    } catch (...) {
        report.number = Failure::InvalidProcedureCall;
        report.description = QStringLiteral("Unknown error");
        report.source = QStringLiteral("TallyrollLite");
    }
    return report;
}

QString errorText(const ErrorReport& report)
{
    return QStringLiteral("Error Number: ") + QString::number(report.number) + QLatin1Char(' ') +
           report.description + QStringLiteral(" has been raised by ") + report.source +
           QStringLiteral(".\r\nThis error was raised in ") + report.module + QLatin1Char('.') +
           report.procedure;
}

void errorForm(const QString& module, const QString& procedure)
{
    if (std::current_exception()) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const ProgramEnded&) {
            throw;
        } catch (...) {
            // A failure: reported below.
        }
    }
    const ErrorReport report = describeCurrentException(module, procedure);
    if (handler()) {
        handler()(report);
        return;
    }
    QTextStream(stderr) << "Error " << report.number << " (" << report.description << ") in "
                        << report.module << '.' << report.procedure << Qt::endl;
}

ErrorFormHandler setErrorFormHandler(ErrorFormHandler h)
{
    // Returns the handler it replaces, so a caller can put the previous one back.
    return std::exchange(handler(), std::move(h));
}
