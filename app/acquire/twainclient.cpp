/*
 * Drives one scanner through a CScanner worker whose events are posted back to the UI thread and
 * handled by OnScanEvent. Listing devices, opening the source and closing it are asynchronous
 * requests. Flags record what to do when the answers arrive: open a device after the listing, or
 * show the scan dialog after the open. A counter of outstanding open and close requests lets only
 * the answer to the last one settle the state. Enabling the source shows the modeless scan dialog
 * and locks the frame's accelerators, and CloseManager resets everything for the destructor too.
 */
#include "app/acquire/twainclient.h"

#include "app/acquire/scandlg.h"
#include "app/acquire/scansourcedlg.h"
#include "platform/scan/scanner.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uithread.h"

#include <QObject>
#include <QWidget>

CTwainClient::CTwainClient(CJobRunner& jobs) : m_jobs(jobs) {}

CTwainClient::~CTwainClient()
{
    UnloadManager();
}

bool CTwainClient::OpenManager(QWidget* parent)
{
    if (IsManagerLoaded())
        return true;
    if (!parent)
        return false;
    m_hParent = parent;
    return true;
}

void CTwainClient::UnloadManager()
{
    CloseManager();
    m_hParent = nullptr;
}

void CTwainClient::CloseManager()
{
    DisableDataSource();
    // The scanner thread ends the helper (killing it after a second if its
    // driver hangs) and answers no more; its answers still queued are
    // dropped with the context. A job waits for the thread, so the program
    // does not exit and leave the helper behind.
    if (m_scanner) {
        auto ending = std::make_shared<CJobSlot>();
        // The job holds the slot and the waiter by value, so it goes on waiting after m_scanner is
        // reset on the next line.
        m_jobs.Start(*ending, nullptr, [ending, wait = m_scanner->EndWaiter()] { wait(); }, [] {});
        m_scanner.reset();
    }
    m_context.reset();
    delete m_pScanDlg;
    m_bManagerOpen = m_bSourceOpen = m_bScanning = false;
    m_bEnableWhenOpen = m_bOpenDefault = m_bLastRequestOpen = false;
    m_nPendingOpenClose = 0;
    // No dynamic call here: the destructor comes this way too.
    m_bSearching = false;
}

CScanner& CTwainClient::Scanner()
{
    if (!m_scanner) {
        // The context is created together with the scanner, so a fresh scanner gets a fresh
        // context. The callback itself only posts to the UI.
        m_context = std::make_unique<QObject>();
        QObject* context = m_context.get();
        m_scanner = std::make_unique<CScanner>(
            [this, context](ScanEvent e) { PostToUi(context, [this, e] { OnScanEvent(e); }); });
    }
    return *m_scanner;
}

bool CTwainClient::SelectDefaultSource()
{
    if (!IsManagerLoaded())
        return false;
    // OnDevices ends the search when the device list arrives.
    SetSearching(true);
    Scanner().ListDevices();
    return true;
}

bool CTwainClient::ChooseSource()
{
    if (!IsManagerLoaded())
        return false;
    CScanSourceDlg dialog(m_hParent);
    // m_pChooser lets OnDevices fill the dialog while it runs modally. The list request is sent
    // only after the pointer is set, so the answer has a target.
    m_pChooser = &dialog;
    Scanner().ListDevices();
    const int answer = dialog.DoModal();
    m_pChooser = nullptr;
    // Cancel, or OK with an empty name, keeps the previous source. The return value says whether
    // any source is selected, not whether the user picked one.
    if (answer == IDOK && !dialog.GetChosen().IsEmpty()) {
        // The next acquisition opens the chosen device.
        if (dialog.GetChosen() != m_sourceId)
            CloseDataSource();
        m_sourceId = dialog.GetChosen();
        m_bSourceSelected = true;
    }
    return m_bSourceSelected;
}

bool CTwainClient::OpenDataSource(const CString* source)
{
    if (source) {
        m_sourceId = *source;
        m_bSourceSelected = true;
    }
    if (!IsManagerLoaded())
        return false;
    // Already open with no request outstanding, so there is nothing to send.
    if (m_bSourceOpen && m_nPendingOpenClose == 0)
        return IsSourceOpen();
    if (OpenOnItsWay())
        return false;
    if (m_bSourceSelected) {
        PostOpen();
    } else {
        // With no source selected, the devices are listed first, and OnDevices then opens one.
        m_bOpenDefault = true;
        SelectDefaultSource();
    }
    return false;
}

void CTwainClient::PostOpen()
{
    // Each open or close request raises the counter; OnOpenOrClose lowers it once per answer, and
    // m_bLastRequestOpen records which way the last request went.
    ++m_nPendingOpenClose;
    m_bLastRequestOpen = true;
    Scanner().Open(m_sourceId.str());
}

bool CTwainClient::CloseDataSource()
{
    DisableDataSource();
    m_bEnableWhenOpen = m_bOpenDefault = false;
    // With requests outstanding, the last request tells whether the source is or will be open. For
    // example, if an open is pending, m_bLastRequestOpen is true and the close is sent.
    const bool open = m_nPendingOpenClose > 0 ? m_bLastRequestOpen : m_bSourceOpen;
    if (!m_scanner || !open)
        return false;
    // A running scan is cancelled before the close is sent.
    m_scanner->Cancel();
    ++m_nPendingOpenClose;
    m_bLastRequestOpen = false;
    m_scanner->Close();
    m_bSourceOpen = false;
    return true;
}

bool CTwainClient::EnableDataSource(bool showUI)
{
    if (!IsSourceOpen())
        return false;
    // The dialog is created once, and both connections use it as context, so they go away with it.
    if (!m_pScanDlg) {
        m_pScanDlg = new CScanDlg(m_hParent);
        QObject::connect(m_pScanDlg, &CScanDlg::scanRequested, m_pScanDlg, [this] { RunTransfers(); });
        QObject::connect(m_pScanDlg, &CScanDlg::closeRequested, m_pScanDlg, [this] { OnCloseRequest(); });
    }
    // The contents are refreshed only when the source is enabled, so showing an already enabled
    // dialog keeps the user's choices.
    if (!m_bSourceEnabled) {
        m_pScanDlg->SetDevice(QString::fromUtf8(DeviceLabel().GetString()));
        m_pScanDlg->SetOptions(m_options);
        m_pScanDlg->SetScanning(false);
        m_pScanDlg->SetStatus(QString());
        m_bSourceEnabled = true;
        LockAccelerators(true);
    }
    if (showUI) {
        m_pScanDlg->show();
        m_pScanDlg->raise();
        m_pScanDlg->activateWindow();
    }
    return true;
}

bool CTwainClient::DisableDataSource()
{
    if (!m_bSourceEnabled)
        return false;
    m_bSourceEnabled = false;
    if (m_pScanDlg)
        m_pScanDlg->hide();
    LockAccelerators(false);
    return true;
}

bool CTwainClient::StartAcquire()
{
    if (!IsManagerLoaded())
        return false;
    if (IsSourceOpen() && m_nPendingOpenClose == 0)
        return EnableDataSource(true);
    // Otherwise the dialog appears when the Opened answer arrives.
    m_bEnableWhenOpen = true;
    OpenDataSource();
    return false;
}

void CTwainClient::RunTransfers()
{
    // Ignored while a scan runs, so a second click cannot start another scan.
    if (!m_bSourceEnabled || m_bScanning || !m_pScanDlg)
        return;
    m_bScanning = true;
    m_nPage = 0;
    m_pScanDlg->SetScanning(true);
    m_pScanDlg->SetStatus("Scanning...");
    Scanner().Scan(m_pScanDlg->Settings());
}

void CTwainClient::AbortPendingTransfers()
{
    if (m_scanner)
        m_scanner->Cancel();
}

void CTwainClient::OnCloseRequest()
{
    if (m_bScanning)
        AbortPendingTransfers();
    if (MayCloseSource())
        CloseDataSource();
}

void CTwainClient::OnScanEvent(const ScanEvent& e)
{
    switch (e.kind) {
    case ScanEvent::Devices: OnDevices(e); break;
    case ScanEvent::Opened:
    case ScanEvent::OpenFailed:
    case ScanEvent::Closed: OnOpenOrClose(e); break;
    case ScanEvent::Page:
        // A page that comes after "关闭" was asked for is dropped with the scan.
        if (m_bSourceEnabled && e.picture)
            OnImageTransferred(std::make_unique<CFaceImage>(std::move(*e.picture)));
        break;
    default: OnScanProgress(e); break;
    }
}

void CTwainClient::OnDevices(const ScanEvent& e)
{
    m_devices = e.devices;
    SetSearching(false);
    // Status 0 means the listing worked, which marks the manager open even when no device was
    // found.
    if (e.status == 0)
        m_bManagerOpen = true;
    if (m_pChooser)
        m_pChooser->SetDevices(e.devices, m_sourceId, e.text);
    if (!m_bOpenDefault)
        return;
    m_bOpenDefault = false;
    // When no source was chosen, the first device listed becomes the source.
    if (!m_bSourceSelected && !e.devices.empty()) {
        m_sourceId = CString(e.devices.front().name);
        m_bSourceSelected = true;
    }
    if (m_bSourceSelected)
        PostOpen();
    else
        Fail(e.status, e.text.empty() ? CScanSourceDlg::kNoScannerFound : e.text);
}

void CTwainClient::OnOpenOrClose(const ScanEvent& e)
{
    if (m_nPendingOpenClose > 0)
        --m_nPendingOpenClose;
    if (m_nPendingOpenClose > 0)
        return;  // a later request decides
    // For example, after open, close and open are sent, the first two answers only count down, and
    // the third, Opened, sets the state.
    if (e.kind == ScanEvent::Opened) {
        m_bManagerOpen = true;
        m_bSourceOpen = true;
        m_options = e.options;
        if (m_bEnableWhenOpen) {
            m_bEnableWhenOpen = false;
            EnableDataSource(true);
        }
    } else {
        m_bSourceOpen = false;
        // A failed open is reported as "device: text".
        if (e.kind == ScanEvent::OpenFailed)
            Fail(e.status, e.device + ": " + e.text);
    }
}

void CTwainClient::OnScanProgress(const ScanEvent& e)
{
    QString status;
    switch (e.kind) {
    case ScanEvent::PageStarted:
        m_nPage = e.page;
        status = QString("Scanning page %1...").arg(m_nPage);
        break;
    case ScanEvent::Progress: status = QString("Scanning page %1... %2%").arg(m_nPage).arg(e.percent); break;
    case ScanEvent::ScanEnded:
        m_bScanning = false;
        m_nReturnCode = e.status;
        // Success reports e.page as the number of pages scanned.
        if (e.status == 0)
            status = QString("%1 page(s) scanned").arg(e.page);
        else if (e.cancelled)
            status = "Scan cancelled";
        else
            status = QString::fromStdString(e.text);
        // Only a failure replaces the last status text.
        if (e.status != 0)
            m_status = CString(e.text);
        if (m_pScanDlg)
            m_pScanDlg->SetScanning(false);
        break;
    default: return;
    }
    if (m_pScanDlg)
        m_pScanDlg->SetStatus(status);
}

void CTwainClient::Fail(int status, const std::string& text)
{
    m_nReturnCode = status;
    m_status = CString(text);
    // This keeps a later successful open from showing the dialog unasked.
    m_bEnableWhenOpen = false;
    OnAcquireFailed(m_status);
}

void CTwainClient::SetSearching(bool searching)
{
    // OnSearching is called only when the state changes.
    if (searching == m_bSearching)
        return;
    m_bSearching = searching;
    OnSearching(searching);
}

CString CTwainClient::DeviceLabel() const
{
    for (const ScanDevice& d : m_devices)
        if (d.name == m_sourceId.str())
            return CString(CScanSourceDlg::Label(d).toStdString());
    // A source that is not among the listed devices shows its bare name.
    return m_sourceId;
}

void CTwainClient::LockAccelerators(bool lock)
{
    // Taken away rather than the actions disabled: menus and buttons stay
    // usable, and the frame's next update of its commands or change of menu
    // cannot bring the keys back.
    if (auto* frame = qobject_cast<CMDIFrameWnd*>(m_hParent))
        frame->LockAccelerators(lock);
}

CScanDlg* CTwainClient::GetScanDialog() const
{
    return m_pScanDlg;
}
