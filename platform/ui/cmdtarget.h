// CCmdTarget: an object that handles command ids. Handlers and update handlers
// are registered per object (the message map); the frame routes a command to
// the active view, its document, the child frame, the main frame and the
// application, and the first target that knows the id handles it.
#pragma once

#include "platform/ui/cmdui.h"

#include <functional>
#include <vector>

class CCmdTarget {
public:
    using Handler = std::function<void(unsigned id)>;
    using UpdateHandler = std::function<void(CCmdUI& cmdUI)>;

    virtual ~CCmdTarget() = default;

    // True when this target has a handler for the id and ran it.
    virtual bool OnCmdMsg(unsigned id);
    // True when this target knows the id; then cmdUI holds its state. A known
    // command without an update handler is enabled.
    virtual bool OnUpdateCmdUI(CCmdUI& cmdUI);
    bool HasHandler(unsigned id) const { return Find(id) != nullptr; }

protected:
    void OnCommand(unsigned id, std::function<void()> handler, UpdateHandler update = {});
    // Ids first..last (module menus, MRU entries): the handler gets the id.
    void OnCommandRange(unsigned first, unsigned last, Handler handler, UpdateHandler update = {});
    // An update handler alone: the command is handled further down the route,
    // but this target decides its state (as a frame does for a control bar).
    void OnUpdate(unsigned id, UpdateHandler update);

private:
    struct Entry {
        unsigned first, last;
        Handler handler;
        UpdateHandler update;
    };
    const Entry* Find(unsigned id) const;
    const Entry* FindUpdate(unsigned id) const;
    std::vector<Entry> m_map;
};
