/*
 * Makes the application, runs start-up, then enters the event loop.
 */
#include "app/gui/application.h"
#include "app/gui/startup.h"

int main(int argc, char* argv[])
{
    gui::Application app(argc, argv);
    globalCode::initialise();
    return gui::Application::exec();
}
