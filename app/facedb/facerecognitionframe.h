// CFaceRecognitionFrame: the recognition window: the probe form on top (150
// pixels) and the result gallery below. Alt+1 and Alt+2 focus the panes.
#pragma once

#include "platform/ui/mdichildwnd.h"

class QSplitter;
class CFaceRecogResultView;
class CFaceRecognitionView;

class CFaceRecognitionFrame : public CMDIChildWnd {
    Q_OBJECT
public:
    CFaceRecognitionFrame() = default;

    bool OnCreateClient(CDocument* doc) override;

    CFaceRecognitionView* m_pFormView = nullptr;
    CFaceRecogResultView* m_pResultView = nullptr;
    QSplitter* m_pRoot = nullptr;
};
