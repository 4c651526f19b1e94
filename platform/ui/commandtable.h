// The one table of commands: id, default menu text, accelerator, icon and
// status-bar prompt. Menus, the toolbar and the accelerators are all built
// from it, so each command's look is declared once.
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>

#include <vector>

struct CommandInfo {
    unsigned id;
    const char* text;      // menu text; "\t" separates the accelerator hint
    const char* shortcut;  // QKeySequence text, "" for none; ";" separates alternatives
    const char* icon;      // resource path, "" for none
    const char* prompt;    // status-bar prompt, then "\n" and the tooltip
};

class CCommandTable {
public:
    // Rows added later override earlier rows with the same id.
    static void Register(const CommandInfo* rows, int count);
    static const CommandInfo* Find(unsigned id);
    static QString Text(unsigned id);
    static QIcon Icon(unsigned id);
    static QList<QKeySequence> Shortcuts(unsigned id);
    static QString Prompt(unsigned id);
    static QString ToolTip(unsigned id);
    static const std::vector<CommandInfo>& Rows();
};
