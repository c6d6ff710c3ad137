#include "app/gui/message_boxes.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyroll Lite"));
    gui::installMessageBoxes();
    return 0;
}
