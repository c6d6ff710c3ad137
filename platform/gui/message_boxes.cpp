/*
 * Installs a platform message-box handler that shows each request as a modal QMessageBox and turns
 * the pressed button back into a platform answer. The request's icon and button set map one for
 * one onto Qt's, and the box is owned by whatever window is active when it opens.
 */
#include "platform/gui/message_boxes.h"

#include "platform/platform.h"

#include <QApplication>
#include <QMessageBox>

namespace gui {

void installMessageBoxes()
{
    platform::setMessageBoxHandler([](const platform::MessageBoxRequest& request) {
        // With no active window the box has no parent.
        QMessageBox box(QApplication::activeWindow());
        box.setText(request.text);
        box.setWindowTitle(request.title);
        switch (request.icon) {
        case platform::Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case platform::Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case platform::Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case platform::Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case platform::Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        switch (request.buttons) {
        case platform::Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case platform::Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case platform::Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case platform::Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // exec returns the standard button pressed; Cancel, Yes and No map directly.
        switch (box.exec()) {
        case QMessageBox::Cancel:
            return platform::Answer::Cancel;
        case QMessageBox::Yes:
            return platform::Answer::Yes;
        case QMessageBox::No:
            return platform::Answer::No;
        // Ok and any other result answer Ok.
        default:
            return platform::Answer::Ok;
        }
    });
}

} // namespace gui
