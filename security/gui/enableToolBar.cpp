/*
 * Applies the logged-in user's security level to the main window. It shows the Tools, Security and
 * Help menus, then enables menu items and toolbar buttons by asking mayOpen, and takes tool tips
 * from toolTipFor.
 */
#include "security/gui/enableToolBar.h"

#include "errors/failure.h"
#include "platform/gui/main_frame.h"
#include "records/program_state.h"
#include "security/access_rights.h"

#include <QAction>
#include <QMenu>

namespace securityCode {

void enableToolBar(MainFrame& main)
{
    try {
        for (const char* name : {"mnuTools", "mnuSecurity", "mnuHelp"})
            if (QMenu* menu = main.menu(QString::fromLatin1(name)))
                menu->menuAction()->setVisible(true);

        const int level = state().usrCurrent.bytSecurityLevel;
        // Menu item names differ from navigation keys (mnuTimesheet against timeSheet), so this
        // table maps each item to its key.
        const struct
        {
            const char* item;
            const char* key;
        } items[] = {{"mnuProjectMaintenance", "projectMaintenance"},
                     {"mnuUserMaintenance", "userMaintenance"},
                     {"mnuTimesheet", "timeSheet"},
                     {"mnuReporting", "reporting"}};
        for (const auto& i : items)
            if (QAction* item = main.menuItem(QString::fromLatin1(i.item)))
                item->setEnabled(mayOpen(level, QString::fromLatin1(i.key)));

        for (const QString& key : MainFrame::navigationKeys()) {
            QAction* button = main.toolButton(key);
            // A key without a button is skipped rather than failing.
            if (!button)
                continue;
            const bool allowed = mayOpen(level, key);
            button->setEnabled(allowed);
            button->setToolTip(toolTipFor(key, allowed));
        }
    } catch (...) {
        // An exception leaves the items already set as they are and is reported through the error
        // form.
        errorForm(QStringLiteral("securityCode"), QStringLiteral("enableToolBar"));
    }
}

} // namespace securityCode
