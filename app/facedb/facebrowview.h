// CFaceBrowView: the browse window's page of every stored face, written as
// faceDB.html into a private temporary folder when the window opens.
#pragma once

#include "platform/base/cstring.h"
#include "platform/ui/view.h"

#include <QTextBrowser>

class CFaceBrowView : public QTextBrowser, public CView {
    Q_OBJECT
public:
    CFaceBrowView() = default;
    ~CFaceBrowView() override;
    QWidget* GetWidget() override { return this; }
    void OnInitialUpdate() override;

    // The page file; empty when it could not be written.
    const CString& GetPagePath() const { return m_strPage; }

private:
    CString m_strFolder;
    CString m_strPage;
};
