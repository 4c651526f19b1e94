/*
 * Handlers sit in a list searched in registration order: the first entry whose id range covers a
 * command and has a handler runs it, and the first with an update handler decides its state, so
 * entries from OnUpdate never count as handlers.
 */
#include "platform/ui/cmdtarget.h"

void CCmdTarget::OnCommand(unsigned id, std::function<void()> handler, UpdateHandler update)
{
    m_map.push_back({id, id, [h = std::move(handler)](unsigned) { h(); }, std::move(update)});
}

void CCmdTarget::OnCommandRange(unsigned first, unsigned last, Handler handler, UpdateHandler update)
{
    m_map.push_back({first, last, std::move(handler), std::move(update)});
}

void CCmdTarget::OnUpdate(unsigned id, UpdateHandler update)
{
    m_map.push_back({id, id, {}, std::move(update)});
}

const CCmdTarget::Entry* CCmdTarget::Find(unsigned id) const
{
    for (const Entry& e : m_map)
        if (id >= e.first && id <= e.last && e.handler)
            return &e;
    return nullptr;
}

const CCmdTarget::Entry* CCmdTarget::FindUpdate(unsigned id) const
{
    for (const Entry& e : m_map)
        if (id >= e.first && id <= e.last && e.update)
            return &e;
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(unsigned id)
{
    const Entry* e = Find(id);
    if (!e)
        return false;
    // Copy: the handler may register or drop handlers of this target.
    Handler h = e->handler;
    h(id);
    return true;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& cmdUI)
{
    if (const Entry* e = FindUpdate(cmdUI.m_nID)) {
        e->update(cmdUI);
        return true;
    }
    // Without an update handler, a target that handles the id reports it known and leaves cmdUI at
    // its defaults, enabled.
    return Find(cmdUI.m_nID) != nullptr;
}
