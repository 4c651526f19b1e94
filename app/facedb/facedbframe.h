// CFaceDBFrame: the face database management window: the person tree on the
// left (150 pixels), the record form (180 pixels high) above the picture grid
// on the right, in nested splitters. Alt+1 and Alt+2 focus tree and form.
#pragma once

#include "platform/ui/mdichildwnd.h"

class QSplitter;
class CFaceDBPicView;
class CFaceDBTreeView;
class CFaceDBView;

class CFaceDBFrame : public CMDIChildWnd {
    Q_OBJECT
public:
    CFaceDBFrame() = default;

    bool OnCreateClient(CDocument* doc) override;

    CFaceDBTreeView* m_pTreeView = nullptr;
    CFaceDBView* m_pFormView = nullptr;
    CFaceDBPicView* m_pPicView = nullptr;
    QSplitter* m_pRoot = nullptr;
};
