/*
 * Runs the download dialog. OnOK takes the typed address, makes a fresh Transfer and starts
 * HttpFetch as a job of the runner, while a 100 ms timer copies the transfer's atomic counts into
 * the status line. The fetch writes those counts and reads the abort flag from the worker; the
 * dialog sets the flag and reads the counts. OnFetched runs when the job finishes and hands off to
 * EndTransfer, which ends with OK on success and Cancel on abort or failure. A failure shows
 * m_strError first. "取消", the close box and Escape all go through OnClose.
 */
#include "app/acquire/urldownloaddlg.h"

#include "platform/ui/iconbutton.h"
#include "platform/ui/msgbox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
// The message of a failed transfer: what failed, then why.
CString FailureText(const FetchResult& r)
{
    // BadUrl, Resolve, Connect and Tls share one message, and any other error falls to the
    // default; for example, Resolve with reason "timeout" gives "cannot connect to remote
    // server\ntimeout".
    const char* what;
    switch (r.error) {
    case FetchError::Internal: what = "cannot open internet session"; break;
    case FetchError::BadUrl:
    case FetchError::Resolve:
    case FetchError::Connect:
    case FetchError::Tls: what = "cannot connect to remote server"; break;
    default: what = "An error occurred while downloading the file"; break;
    }
    CString text(what);
    // With an empty reason only the first line is shown.
    if (!r.reason.IsEmpty())
        text += "\n" + r.reason;
    return text;
}
}  // namespace

CUrlDownloadDlg::CUrlDownloadDlg(CJobRunner& runner, QWidget* parent)
    : QDialog(parent), m_runner(runner), m_progressTimer(new QTimer(this))
{
    setWindowTitle("下载图像");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("地址", this), 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(380);
    layout->addWidget(m_edit, 0, 1);
    layout->addWidget(new QLabel("状态", this), 1, 0);
    m_status = new QLabel(this);
    layout->addWidget(m_status, 1, 1);
    m_download = DialogButton(this, "下载");
    m_download->setDefault(true);
    m_cancel = DialogButton(this, "取消");
    layout->addLayout(ButtonRow({m_download, m_cancel}), 2, 0, 1, 2);
    connect(m_download, &QPushButton::clicked, this, &CUrlDownloadDlg::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CUrlDownloadDlg::OnClose);
    // The timer is a child of the dialog and only runs between OnOK and OnFetched.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &CUrlDownloadDlg::ShowProgress);
}

CUrlDownloadDlg::~CUrlDownloadDlg()
{
    // A transfer still running stops at its next look at the flag; its
    // result is dropped with the dialog.
    m_transfer->abort.store(true);
}

void CUrlDownloadDlg::SetStatus(const QString& text)
{
    m_status->setText(text);
}

QString CUrlDownloadDlg::GetStatus() const
{
    return m_status->text();
}

void CUrlDownloadDlg::OnOK()
{
    // A second press of "下载", or Enter on the default button, does nothing while a transfer runs.
    if (!m_bIdle)
        return;
    m_strURL = CString(m_edit->text().toStdString());
    // An empty address leaves the dialog idle with "下载" still enabled.
    if (m_strURL.IsEmpty())
        return;
    m_download->setEnabled(false);
    m_bIdle = false;
    // Each transfer gets a new Transfer, so an abort flag or counts left from an earlier one never
    // carry over.
    m_transfer = std::make_shared<Transfer>();
    SetStatus("Connecting to site...");

    FetchRequest request;
    request.url = m_strURL;
    request.limits = m_limits;
    request.abort = &m_transfer->abort;
    request.progress = [transfer = m_transfer.get()](std::int64_t received, std::int64_t total) {
        transfer->received.store(received);
        // A total of zero or less is stored as 0, so the status reads "received/0".
        transfer->total.store(total > 0 ? total : 0);
    };
    // The worker's lambda holds the shared Transfer, which keeps the abort flag and counts alive
    // for as long as the fetch uses the raw pointers in request.
    m_runner.Start(
        m_job, this, [transfer = m_transfer, request] { return HttpFetch(request); },
        [this](FetchResult result) { OnFetched(std::move(result)); });
    m_progressTimer->start();
}

void CUrlDownloadDlg::ShowProgress()
{
    const std::int64_t received = m_transfer->received.load();
    // No update while idle, after an abort (so "Aborting transfer..." stays), or before the first
    // byte (so "Connecting to site..." stays).
    if (m_bIdle || m_transfer->abort.load() || received == 0)
        return;
    SetStatus(QString("%1/%2").arg(received).arg(m_transfer->total.load()));
}

void CUrlDownloadDlg::OnFetched(FetchResult result)
{
    m_progressTimer->stop();
    // The abort is checked first, so a cancelled transfer ends silently whatever the fetch
    // returned.
    if (m_transfer->abort.load()) {
        EndTransfer(false);
    } else if (!result.Ok()) {
        Fail(FailureText(result));
    } else {
        m_data = std::move(result.bytes);
        m_nSize = m_data.size();
        EndTransfer(false);
    }
}

void CUrlDownloadDlg::EndTransfer(bool failed)
{
    m_bIdle = true;
    // An abort takes precedence over a failure: no message is shown, and the dialog ends with
    // Cancel.
    if (m_transfer->abort.load()) {
        done(QDialog::Rejected);
    } else if (failed) {
        AfxMessageBox(m_strError);
        done(QDialog::Rejected);
    } else {
        done(QDialog::Accepted);
    }
}

void CUrlDownloadDlg::Fail(const CString& text)
{
    m_strError = text;
    EndTransfer(true);
}

void CUrlDownloadDlg::OnClose()
{
    if (m_bIdle) {
        done(QDialog::Rejected);
        return;
    }
    // During a transfer the dialog stays open; it ends only when OnFetched arrives. "取消" is
    // disabled so the abort is asked for once.
    m_transfer->abort.store(true);
    m_cancel->setEnabled(false);
    SetStatus("Aborting transfer...");
}

void CUrlDownloadDlg::closeEvent(QCloseEvent* event)
{
    // The event is ignored so the window does not close at once; OnClose decides.
    event->ignore();
    OnClose();
}

void CUrlDownloadDlg::reject()
{
    // Escape goes through OnClose instead of closing the dialog directly.
    OnClose();
}
