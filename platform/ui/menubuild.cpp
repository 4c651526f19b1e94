/*
 * Builds menus whose items carry a command id in a dynamic property and sends them through the
 * main frame. Popup hooks aboutToShow, so each time a popup opens UpdateMenuItems lets the app
 * rewrite its recent-file items and the frame rebuild its window list, then applies each item's
 * update-handler answer. Item either reuses the frame's shared action for the command or builds a
 * private action that stores the id and sends it to the frame when triggered.
 */
#include "platform/ui/menubuild.h"

#include "platform/ui/cmdui.h"
#include "platform/ui/commandtable.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/stdcmdids.h"
#include "platform/ui/winapp.h"

#include <QAction>
#include <QMenu>

namespace {
const char* const kIdProperty = "orvaneCommandId";
}

unsigned CommandIdOf(const QAction* action)
{
    // A missing property gives an invalid QVariant whose toUInt is 0, the same as a null action.
    return action ? action->property(kIdProperty).toUInt() : 0;
}

void SetCommandId(QAction* action, unsigned id)
{
    action->setProperty(kIdProperty, id);
}

void ApplyCmdUI(QAction* action, const CCmdUI& cmdUI)
{
    action->setEnabled(cmdUI.m_bEnabled);
    // An item becomes checkable only once a handler sets a check. A checkable item whose handler
    // sets none this time is unchecked.
    if (cmdUI.m_bCheckSet) {
        action->setCheckable(true);
        action->setChecked(cmdUI.m_nCheck != 0);
    } else if (action->isCheckable()) {
        action->setChecked(false);
    }
    if (cmdUI.m_bTextSet)
        action->setText(QString::fromUtf8(cmdUI.m_strText.GetString()));
}

void UpdateMenuItems(QMenu* popup)
{
    if (CWinApp* app = AfxGetApp())
        app->UpdateRecentFileMenu(popup);
    CMDIFrameWnd* frame = AfxGetMainWnd();
    if (!frame)
        return;
    frame->UpdateWindowMenu(popup);
    // Entries with id 0, such as submenus and separators, are left alone.
    for (QAction* a : popup->actions())
        if (unsigned id = CommandIdOf(a))
            ApplyCmdUI(a, frame->QueryCommand(id));
}

namespace MenuBuild {

QMenu* NewMenu()
{
    // The menu has no parent; the caller owns it.
    return new QMenu;
}

QMenu* Popup(QMenu* parent, const QString& text)
{
    QMenu* popup = parent->addMenu(text);
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] { UpdateMenuItems(popup); });
    return popup;
}

QAction* Item(QMenu* popup, unsigned id, const QString& text)
{
    // With the table's text the item is the command's shared action; a
    // menu that words the command its own way gets an action of its own.
    CMDIFrameWnd* frame = AfxGetMainWnd();
    // Without a main frame every item gets a private action.
    if (frame && (text.isEmpty() || text == CCommandTable::Text(id))) {
        QAction* shared = frame->CommandAction(id);
        popup->addAction(shared);
        return shared;
    }
    QAction* a = popup->addAction(text.isEmpty() ? CCommandTable::Text(id) : text);
    SetCommandId(a, id);
    a->setIcon(CCommandTable::Icon(id));
    a->setStatusTip(CCommandTable::Prompt(id));
    // The id is read back from the action when it fires. The action is the connection's context,
    // so the connection dies with it.
    QObject::connect(a, &QAction::triggered, a, [a] {
        if (CMDIFrameWnd* frame = AfxGetMainWnd())
            frame->SendCommand(CommandIdOf(a));
    });
    return a;
}

void Separator(QMenu* popup)
{
    popup->addSeparator();
}

QMenu* PopupAt(QMenu* menu, int position)
{
    QList<QAction*> entries = menu->actions();
    // Null when the position is out of range or that entry is not a submenu.
    return position >= 0 && position < entries.size() ? entries[position]->menu() : nullptr;
}

}  // namespace MenuBuild
