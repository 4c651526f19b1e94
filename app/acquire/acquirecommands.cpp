/*
 * Wires the acquisition commands into the main frame. The constructor records the frame as the
 * scanner client's parent and registers four commands; capture and paste also get handlers that
 * enable them. Pictures from the scanner, from window capture and from the clipboard all end up in
 * a numbered picture window opened through the services. A scanner search shows as a busy cursor
 * and a status pane text. EndSession unloads the scanner and then drops that cursor.
 */
#include "app/acquire/acquirecommands.h"

#include "app/acquire/clipboardpicture.h"
#include "app/acquire/scansourcedlg.h"
#include "app/acquire/windowcapture.h"
#include "app/commandids.h"
#include "app/mainframe.h"
#include "app/services/appservices.h"

#include <QApplication>

CAcquireCommands::CAcquireCommands(CMainFrame* frame, CAppServices& services, const Registrar& registrar)
    : QObject(frame),
      CTwainClient(services.Jobs()),
      m_services(services),
      m_pClipboard(std::make_unique<CClipboardPicture>()),
      m_pCapture(std::make_unique<CWindowCapture>(frame, [&services](std::unique_ptr<CFaceImage> picture) {
          // The lambda holds the services object by reference, so that object must outlive the
          // window capture.
          services.ShowNumberedPictureWindow(std::move(picture), "Captured Image %d");
      }))
{
    OpenManager(frame);
    registrar(ID_TWAIN_SELECT_SOURCE, [this] { ChooseSource(); }, {});
    registrar(ID_TWAIN_ACQUIRE, [this] { StartAcquire(); }, {});
    registrar(ID_CAPTURE_WINDOW, [this] { m_pCapture->OnCaptureWindow(); },
              [this](CCmdUI& ui) { ui.Enable(m_pCapture->CanCapture()); });
    registrar(
        ID_EDIT_PASTE,
        [this] { m_services.ShowNumberedPictureWindow(m_pClipboard->Picture(), "Clipboard Image %d"); },
        [this](CCmdUI& ui) { ui.Enable(m_pClipboard->HoldsPicture()); });
    // The paste button follows the clipboard.
    connect(m_pClipboard.get(), &CClipboardPicture::changed, frame, [frame] { frame->RequestUpdateUI(); });
}

CAcquireCommands::~CAcquireCommands()
{
    // Only a cursor this object pushed is popped here, so the application's override stack stays
    // balanced.
    if (m_bBusyCursor)
        QApplication::restoreOverrideCursor();
}

void CAcquireCommands::EndSession()
{
    UnloadManager();
    OnSearching(false);
}

void CAcquireCommands::OnImageTransferred(std::unique_ptr<CFaceImage> picture)
{
    m_services.ShowNumberedPictureWindow(std::move(picture), "Acquired Image %d");
}

void CAcquireCommands::OnSearching(bool searching)
{
    // The program stays usable meanwhile: the busy cursor, not the wait one.
    if (searching == m_bBusyCursor)
        return;
    // Together with the early return, each switch to true pushes exactly one override and each
    // switch to false pops it.
    if (searching)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    m_bBusyCursor = searching;
    m_services.SetStatusPane(0, searching ? CScanSourceDlg::kSearching : "");
}

void CAcquireCommands::OnAcquireFailed(const CString& text)
{
    m_services.SetStatusPane(0, text);
}
