/*
 * Command rows live in one process-wide list, made on first use inside table(); each lookup scans
 * it for the row with the id, and every text field is read as UTF-8.
 */
#include "platform/ui/commandtable.h"

#include <QStringList>

namespace {
std::vector<CommandInfo>& table()
{
    static std::vector<CommandInfo> rows;
    return rows;
}
}  // namespace

void CCommandTable::Register(const CommandInfo* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        bool replaced = false;
        // Every row already holding the id is overwritten in place, keeping its position in
        // Rows(); only an unseen id is appended.
        for (CommandInfo& r : table())
            if (r.id == rows[i].id) {
                r = rows[i];
                replaced = true;
            }
        if (!replaced)
            table().push_back(rows[i]);
    }
}

const CommandInfo* CCommandTable::Find(unsigned id)
{
    for (const CommandInfo& r : table())
        if (r.id == id)
            return &r;
    return nullptr;
}

QString CCommandTable::Text(unsigned id)
{
    const CommandInfo* r = Find(id);
    return r ? QString::fromUtf8(r->text) : QString();
}

QIcon CCommandTable::Icon(unsigned id)
{
    const CommandInfo* r = Find(id);
    return r && *r->icon ? QIcon(QString::fromUtf8(r->icon)) : QIcon();
}

QList<QKeySequence> CCommandTable::Shortcuts(unsigned id)
{
    QList<QKeySequence> keys;
    const CommandInfo* r = Find(id);
    if (!r || !*r->shortcut)
        return keys;
    // "Ctrl+O;Ctrl+Shift+O" gives two sequences; empty pieces are skipped.
    for (const QString& k : QString::fromUtf8(r->shortcut).split(';', Qt::SkipEmptyParts))
        keys.append(QKeySequence(k));
    return keys;
}

QString CCommandTable::Prompt(unsigned id)
{
    const CommandInfo* r = Find(id);
    return r ? QString::fromUtf8(r->prompt).section('\n', 0, 0) : QString();
}

QString CCommandTable::ToolTip(unsigned id)
{
    const CommandInfo* r = Find(id);
    if (!r)
        return QString();
    QString prompt = QString::fromUtf8(r->prompt);
    // With no "\n" in the prompt the tooltip is the menu text before the tab without its "&"
    // marks: "&Open\tCtrl+O" gives "Open".
    return prompt.contains('\n') ? prompt.section('\n', 1, 1) : Text(id).section('\t', 0, 0).remove('&');
}

const std::vector<CommandInfo>& CCommandTable::Rows()
{
    return table();
}
