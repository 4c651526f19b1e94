#include "app/acquire/acquirecommands.h"

#include "app/acquire/clipboardpicture.h"
#include "app/acquire/windowcapture.h"
#include "app/commandids.h"
#include "app/demoapp.h"
#include "app/mainframe.h"
#include "platform/ui/statusbar.h"

CAcquireCommands::CAcquireCommands(CMainFrame* frame, const Registrar& registrar)
    : QObject(frame),
      m_pFrame(frame),
      m_pClipboard(std::make_unique<CClipboardPicture>()),
      m_pCapture(std::make_unique<CWindowCapture>(frame, [](std::unique_ptr<CFaceImage> picture) {
          if (CDemoApp* app = AfxGetDemoApp())
              app->ShowNewPicture(std::move(picture), "Captured Image %d");
      }))
{
    OpenManager(frame);
    registrar(ID_TWAIN_SELECT_SOURCE, [this] { ChooseSource(); }, {});
    registrar(ID_TWAIN_ACQUIRE, [this] { StartAcquire(); }, {});
    registrar(ID_CAPTURE_WINDOW, [this] { m_pCapture->OnCaptureWindow(); },
              [this](CCmdUI& ui) { ui.Enable(m_pCapture->CanCapture()); });
    registrar(
        ID_EDIT_PASTE,
        [this] {
            if (CDemoApp* app = AfxGetDemoApp())
                app->ShowNewPicture(m_pClipboard->Picture(), "Clipboard Image %d");
        },
        [this](CCmdUI& ui) { ui.Enable(m_pClipboard->HoldsPicture()); });
    // The paste button follows the clipboard.
    connect(m_pClipboard.get(), &CClipboardPicture::changed, frame, [frame] { frame->RequestUpdateUI(); });
}

CAcquireCommands::~CAcquireCommands() = default;

void CAcquireCommands::EndSession()
{
    UnloadManager();
}

void CAcquireCommands::OnImageTransferred(std::unique_ptr<CFaceImage> picture)
{
    if (CDemoApp* app = AfxGetDemoApp())
        app->ShowNewPicture(std::move(picture), "Acquired Image %d");
}

void CAcquireCommands::OnAcquireFailed(const CString& text)
{
    if (m_pFrame->m_wndStatusBar)
        m_pFrame->m_wndStatusBar->SetPaneText(0, text);
}
