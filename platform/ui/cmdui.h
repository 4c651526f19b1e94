// CCmdUI: what an update handler sets for one command before a menu opens or
// after the state changed: enabled, check mark and, optionally, the item text.
#pragma once

#include "platform/base/cstring.h"

class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}

    void Enable(bool on = true) { m_bEnabled = on; m_bEnableSet = true; }
    void SetCheck(int check = 1) { m_nCheck = check; m_bCheckSet = true; }
    void SetText(const CString& text) { m_strText = text; m_bTextSet = true; }

    unsigned m_nID;
    bool m_bEnabled = true;
    bool m_bEnableSet = false;
    int m_nCheck = 0;
    bool m_bCheckSet = false;
    CString m_strText;
    bool m_bTextSet = false;
};
