// CUpdaterDlg: the one window of updater, "Orvane在线升级". Its button runs a
// whole update on a worker thread and reports the result in a message box;
// with the close box ticked the dialog then closes, which ends the program.
#pragma once

#include "platform/base/cstring.h"

#include <QDialog>
#include <QIcon>

#include <atomic>
#include <memory>
#include <thread>

class CBandProgressCtrl;
class QCheckBox;
class QLabel;
class QPushButton;
class CDialogUpdateOwner;

struct UpdaterSettings {
    CString baseAddress;  // ends in "update/"
    CString publicKey;    // hexadecimal Ed25519 key; empty when none is set
};

class CUpdaterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUpdaterDlg(const UpdaterSettings& settings, QWidget* parent = nullptr);
    ~CUpdaterDlg() override;

    // Copies the members into the controls (UpdateData(FALSE)), or back (TRUE).
    void UpdateData(bool saveAndValidate);

    CBandProgressCtrl* m_progress;
    CString m_strFile;
    CString m_strSize;
    bool m_bClose = true;
    QIcon m_hIcon;

    QPushButton* m_checkButton;
    QLabel* m_fileLabel;
    QLabel* m_sizeLabel;
    QCheckBox* m_closeBox;

    bool IsChecking() const { return m_worker.joinable(); }
    // Shorter transfer limits for tests.
    void SetStallTimeoutForTests(int milliseconds) { m_stallMs = milliseconds; }

    void OnCheckLatest();
    // Closing or Escape during a check cancels it; the dialog closes once the
    // worker has stopped.
    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CDialogUpdateOwner;
    void OnCheckDone(int result, const CString& error);
    void ShowAbout();

    UpdaterSettings m_settings;
    std::unique_ptr<CDialogUpdateOwner> m_owner;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
    bool m_closeRequested = false;
    int m_stallMs = 0;
};

// The result's text in the message box (results 1 to 4 share one).
CString UpdateResultText(int result);
// The window icon of updater and its About box.
QIcon UpdaterIcon();
