// CAcquireCommands: the main frame's commands that bring a picture in from
// outside: the scanner (选择视频源, 获得视频), window capture (捕捉窗口) and
// the clipboard (粘贴). The frame registers them through one call and ends
// the scanner session when its close is accepted.
#pragma once

#include "app/acquire/twainclient.h"
#include "platform/ui/cmdtarget.h"

#include <QObject>

#include <functional>
#include <memory>

class CAppServices;
class CMainFrame;
class CClipboardPicture;
class CWindowCapture;

class CAcquireCommands : public QObject, public CTwainClient {
    Q_OBJECT
public:
    using Registrar =
        std::function<void(unsigned id, std::function<void()> run, CCmdTarget::UpdateHandler update)>;

    CAcquireCommands(CMainFrame* frame, CAppServices& services, const Registrar& registrar);
    ~CAcquireCommands() override;

    // The main window's close was accepted.
    void EndSession();

    void OnImageTransferred(std::unique_ptr<CFaceImage> picture) override;
    void OnAcquireFailed(const CString& text) override;
    void OnSearching(bool searching) override;

    CClipboardPicture* Clipboard() const { return m_pClipboard.get(); }
    CWindowCapture* Capture() const { return m_pCapture.get(); }

private:
    CAppServices& m_services;
    std::unique_ptr<CClipboardPicture> m_pClipboard;
    std::unique_ptr<CWindowCapture> m_pCapture;
    bool m_bBusyCursor = false;
};
