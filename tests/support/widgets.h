#pragma once
// What every test of windows needs beside the office fixture (fixture.h): controls found by name,
// actions triggered as a user would, the program's hooks put back, and a main() that runs the
// test under the program's own application object. Dialogs opened with exec(): modal_driver.h.

#include "app/gui/application.h"
#include "tests/support/fixture.h"

#include <QObject>
#include <QString>
#include <QTest>
#include <source_location>
#include <stdexcept>

class QAction;

namespace testing {

// Thrown once a helper has failed the test and the test function cannot go on.
class TestStopped : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The child of `parent` named `objectName`. A missing one fails the test here, naming it, and
// stops the test function (TestStopped; outside a modal driver this ends the run).
template <typename T>
T* child(const QObject* parent, const QString& objectName,
         std::source_location where = std::source_location::current())
{
    if (T* found = parent->findChild<T*>(objectName))
        return found;
    const QString message =
        QStringLiteral("no %1 \"%2\" in %3")
            .arg(QString::fromLatin1(T::staticMetaObject.className()), objectName,
                 parent->objectName().isEmpty()
                     ? QString::fromLatin1(parent->metaObject()->className())
                     : parent->objectName());
    failAt(message, where);
    throw TestStopped(message.toStdString());
}

// Triggers an action as a user would. One that is missing, disabled or hidden fails the test
// here, naming it, and is not triggered.
void trigger(QAction* action, std::source_location where = std::source_location::current());

// Puts every hook of the program back as the application starts: platform::resetHooks(), then
// the application's own message boxes and error window, which some tests rely on.
void resetHooks();

} // namespace testing

// main() of a test of windows: the program's own application object runs the test class.
#define TR_WIDGETS_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        gui::Application app(argc, argv);                                                          \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
