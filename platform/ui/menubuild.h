// Menus built from command ids. A "menu" is a QMenu whose popups are the
// entries of a menu bar; items carry their command id, route through the main
// frame when chosen, and take their state from the update handlers each time
// their popup opens.
#pragma once

#include <QString>

class QAction;
class QMenu;
class CCmdUI;

namespace MenuBuild {
QMenu* NewMenu();
QMenu* Popup(QMenu* parent, const QString& text);
// text overrides the command table's text (the same command reads
// differently in different menus).
QAction* Item(QMenu* popup, unsigned id, const QString& text = QString());
void Separator(QMenu* popup);
// The popup at a position of the menu bar, null when there is none.
QMenu* PopupAt(QMenu* menu, int position);
}  // namespace MenuBuild

// 0 for items without a command.
unsigned CommandIdOf(const QAction* action);
void SetCommandId(QAction* action, unsigned id);
// Applies an update handler's answer to an item or button.
void ApplyCmdUI(QAction* action, const CCmdUI& cmdUI);
// Update handlers for every item of popup (done when it opens).
void UpdateMenuItems(QMenu* popup);
