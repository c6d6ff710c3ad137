#pragma once
// A failure travels as a C++ exception carrying what the error window shows: a number, a
// description and the source that raised it. Database failures carry the engine's message.

#include <QString>
#include <exception>
#include <functional>

// Thrown only where a test stands in for the end of the program (platform::endProgram), so that
// the code after the call does not run. It is no failure: guards let it pass.
struct ProgramEnded
{
    int exitCode;
};

class Failure : public std::exception
{
public:
    // Numbers used by the program's own failures.
    enum Number : long {
        DatabaseError = -2147467259, // any failure reported by the database engine
        FileNotFound = 53,
        InvalidValue = 13,        // a value that cannot be converted ("Type mismatch")
        RowChanged = -2147217864, // optimistic write-back found the row changed or gone
        NotADatabase = -2147467260,
        InvalidLocation = 75,
        MailFailed = 32003,
    };

    Failure(long number, QString description, QString source = QStringLiteral("TallyrollLite"));

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// What errorForm knows of the failure being handled.
struct ErrorReport
{
    long number = 0;
    QString description;
    QString source;
    QString module;
    QString procedure;
};

// Turns the exception being handled (inside a catch block) into a report; anything that is not a
// Failure becomes one with the exception's text. Outside a catch block the report holds number 0
// with an empty description and source.
ErrorReport describeCurrentException(const QString& module, const QString& procedure);

// The text the error window shows for a report:
// "Error Number: <n> <description> has been raised by <source>.\r\nThis error was raised in
// <module>.<procedure>"
QString errorText(const ErrorReport& report);

// The one entry of the error window: call it from inside a catch block with the module (or
// window) name and the procedure name. It shows the window (modal) and returns when it closes.
// The end of the program (ProgramEnded, thrown only where a test stands in for the
// real end) is no failure: errorForm lets it go on its way.
void errorForm(const QString& module, const QString& procedure);

// Runs a handler; a failure it lets out is reported under (module, procedure) and goes no
// further. For the event handlers and slots of windows, which must not pass a failure back to
// the window system.
template <typename Handler>
void guardHandler(const QString& module, const QString& procedure, Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        errorForm(module, procedure);
    }
}

// The widgets layer installs the real window; tests install a recorder. Without a handler the
// report is written to standard error.
using ErrorFormHandler = std::function<void(const ErrorReport&)>;
ErrorFormHandler setErrorFormHandler(ErrorFormHandler handler);
