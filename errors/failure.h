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
    // The numbers of the program's own failures, in one table: the error window shows them and
    // callers tell failures apart by them. The small ones are the classic run-time errors, the
    // four-digit ones those of a record set, the negative ones those of the database engine.
    enum Number : long {
        InvalidProcedureCall = 5, // anything that is not a Failure of the program's own
        Overflow = 6,             // a value out of its column's range
        OutOfMemory = 7,
        InvalidValue = 13, // a value that cannot be converted ("Type mismatch")
        FileNotFound = 53,
        InvalidLocation = 75,
        ObjectNotSet = 91, // a window, list or program state that is not there
        NoCurrentRecord = 3021,
        ReadOnlyResult = 3251, // a change to the result of a query that cannot be written back
        ItemNotFound = 3265,   // a field or parameter that is not there
        ObjectClosed = 3704,   // an operation on a closed record set
        NoConnection = 3709,   // a command that is not bound to a connection
        MailFailed = 32003,
        ElementNotFound = 35601,     // a list entry that is not there
        DatabaseError = -2147467259, // any failure reported by the database engine
        NotADatabase = -2147467260,  // a file or database that is not one of ours
        RowChanged = -2147217864,    // optimistic write-back found the row changed or gone
        TimedOut = -2147217871,      // a wait for a lock or a statement ran past its limit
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
