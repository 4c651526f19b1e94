// CTwainClient: the program's side of acquiring pictures from a scanner, a
// small state machine over the scanner interface:
//
//   not loaded -> loaded (OpenManager) -> open (the scanner library runs)
//   -> source open (a device is open) -> source enabled (its scan dialog is
//   up) -> transferring (a scan runs) -> back to enabled.
//
// The scanner's helper process starts on the first scan command; no
// call here waits for the device: requests are posted and the states follow
// the answers. No failure shows a message box; the scan dialog's status line
// and the failure hook say what went wrong.
#pragma once

#include "platform/base/cstring.h"
#include "platform/image/faceimage.h"
#include "platform/scan/scantypes.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class QObject;
class QWidget;
class CJobRunner;
class CScanner;
class CScanDlg;

class CTwainClient {
public:
    // The scanner's closing is waited for by a job of jobs.
    explicit CTwainClient(CJobRunner& jobs);
    CTwainClient(const CTwainClient&) = delete;
    CTwainClient& operator=(const CTwainClient&) = delete;
    virtual ~CTwainClient();

    // Loaded: the parent of the dialogs is known; the library itself starts
    // with the first request.
    bool OpenManager(QWidget* parent);
    // Closes the scan dialog and the device and leaves the library.
    void UnloadManager();
    void CloseManager();
    bool IsManagerLoaded() const { return m_hParent != nullptr; }
    bool IsManagerOpen() const { return IsManagerLoaded() && m_bManagerOpen; }
    bool IsSourceOpen() const { return IsManagerOpen() && m_bSourceOpen; }

    // The first device becomes the source.
    bool SelectDefaultSource();
    // The modal chooser "选择视频源"; true when a source is selected.
    bool ChooseSource();
    // Opens the given device, else the selected one, else the default.
    bool OpenDataSource(const CString* source = nullptr);
    bool CloseDataSource();
    // Shows the scan dialog; the program's accelerators are off meanwhile.
    bool EnableDataSource(bool showUI);
    bool DisableDataSource();
    // Opens the source when needed and shows its scan dialog. A scan takes
    // one page, or every page a document feeder holds.
    bool StartAcquire();

    // "扫描": one scan with the dialog's values.
    void RunTransfers();
    void AbortPendingTransfers();
    // "关闭" or the dialog's close button: the source asks to be closed.
    void OnCloseRequest();
    virtual bool MayCloseSource() { return true; }
    // Each page scanned.
    virtual void OnImageTransferred(std::unique_ptr<CFaceImage> picture) = 0;
    // A device that could not be found or opened.
    virtual void OnAcquireFailed(const CString& text) {}
    // The default source is being looked for, or no longer.
    virtual void OnSearching(bool searching) {}

    CScanDlg* GetScanDialog() const;

    CString m_sourceId;  // the device's name
    CString m_status;    // text of the last failure
    int m_nReturnCode = 0;
    QWidget* m_hParent = nullptr;
    bool m_bSourceSelected = false;
    bool m_bManagerOpen = false;
    bool m_bSourceOpen = false;
    bool m_bSourceEnabled = false;

private:
    CScanner& Scanner();
    void OnScanEvent(const ScanEvent& e);
    void OnDevices(const ScanEvent& e);
    void OnOpenOrClose(const ScanEvent& e);
    void OnScanProgress(const ScanEvent& e);
    void PostOpen();
    bool OpenOnItsWay() const { return m_bOpenDefault || (m_nPendingOpenClose > 0 && m_bLastRequestOpen); }
    void Fail(int status, const std::string& text);
    void SetSearching(bool searching);
    CString DeviceLabel() const;
    void LockAccelerators(bool lock);

    CJobRunner& m_jobs;
    std::unique_ptr<QObject> m_context;  // queued events die with it
    std::unique_ptr<CScanner> m_scanner;
    std::vector<ScanDevice> m_devices;
    std::vector<ScanOption> m_options;
    QPointer<CScanDlg> m_pScanDlg;
    class CScanSourceDlg* m_pChooser = nullptr;
    // Opens and closes not answered yet: only the last answer tells the
    // device's state, and the last request what it will be.
    int m_nPendingOpenClose = 0;
    bool m_bLastRequestOpen = false;
    bool m_bEnableWhenOpen = false;  // an acquire waits for the device
    bool m_bOpenDefault = false;     // an open waits for the device list
    bool m_bScanning = false;
    bool m_bSearching = false;
    int m_nPage = 0;
};
