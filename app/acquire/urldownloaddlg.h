// CUrlDownloadDlg: "下载图像". "下载" fetches the typed address on a worker
// while the dialog stays responsive; the status line shows "received/total"
// (total 0 when the server announces none). "取消" or closing the window
// during a transfer aborts it ("Aborting transfer...") and ends with Cancel
// and no message; a failure shows one message and ends with Cancel; the
// whole body ends with OK.
#pragma once

#include "app/acquire/dialogparts.h"
#include "platform/base/cstring.h"
#include "platform/net/httpfetch.h"
#include "platform/ui/jobrunner.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTimer;
class QLineEdit;
class CIconButton;

class CUrlDownloadDlg : public QDialog, public CModalHook<CUrlDownloadDlg> {
    Q_OBJECT
public:
    // Transfers run as jobs of runner.
    explicit CUrlDownloadDlg(CJobRunner& runner, QWidget* parent = nullptr);
    ~CUrlDownloadDlg() override;

    // "下载"
    void OnOK();
    // The window's close and "取消"
    void OnClose();
    void SetStatus(const QString& text);
    QString GetStatus() const;
    bool IsIdle() const { return m_bIdle; }

    QLineEdit* UrlEdit() const { return m_edit; }
    CIconButton* DownloadButton() const { return m_download; }
    CIconButton* CancelButton() const { return m_cancel; }

    // After OK: the address and the bytes received.
    CString m_strURL;
    std::vector<std::uint8_t> m_data;
    std::size_t m_nSize = 0;
    // Size cap, connect timeout, stall limit, rate floor and redirects of a transfer.
    FetchLimits m_limits;
    CString m_strError;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // What a transfer's job shares with the dialog; the job holds it, so the
    // job never reaches a dialog that is gone.
    struct Transfer {
        std::atomic<bool> abort{false};
        std::atomic<std::int64_t> received{0};
        std::atomic<std::int64_t> total{0};
    };

    void OnFetched(FetchResult result);
    void ShowProgress();
    void EndTransfer(bool failed);
    void Fail(const CString& text);

    QLineEdit* m_edit;
    QLabel* m_status;
    CIconButton* m_download;
    CIconButton* m_cancel;
    bool m_bIdle = true;
    CJobRunner& m_runner;
    CJobSlot m_job;
    std::shared_ptr<Transfer> m_transfer = std::make_shared<Transfer>();
    // Reads the counts while a transfer runs.
    QTimer* m_progressTimer;
};
