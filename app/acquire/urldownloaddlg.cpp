#include "app/acquire/urldownloaddlg.h"

#include "platform/ui/iconbutton.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uithread.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The message of a failed transfer: what failed, then why.
CString FailureText(const FetchResult& r)
{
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
    if (!r.reason.IsEmpty())
        text += "\n" + r.reason;
    return text;
}
}  // namespace

CUrlDownloadDlg::CUrlDownloadDlg(QWidget* parent) : QDialog(parent)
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
}

CUrlDownloadDlg::~CUrlDownloadDlg()
{
    // The dialog ends only after its transfer; this never waits long.
    m_bAbort.store(true);
    m_worker.Join();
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
    if (!m_bIdle)
        return;
    m_strURL = CString(m_edit->text().toStdString());
    if (m_strURL.IsEmpty())
        return;
    m_download->setEnabled(false);
    m_bIdle = false;
    m_bAbort.store(false);
    m_received.store(0);
    m_total.store(0);
    SetStatus("Connecting to site...");

    FetchRequest request;
    request.url = m_strURL;
    request.limits = m_limits;
    request.abort = &m_bAbort;
    request.progress = [this](std::int64_t received, std::int64_t total) {
        m_received.store(received);
        m_total.store(total > 0 ? total : 0);
        if (!m_bProgressPosted.exchange(true))
            PostToUi(this, [this] { ShowProgress(); });
    };
    m_worker.Start([this, request] { m_result = HttpFetch(request); },
                   [this] { PostToUi(this, [this] { OnFetched(); }); });
}

void CUrlDownloadDlg::ShowProgress()
{
    m_bProgressPosted.store(false);
    if (m_bIdle || m_bAbort.load())
        return;
    SetStatus(QString("%1/%2").arg(m_received.load()).arg(m_total.load()));
}

void CUrlDownloadDlg::OnFetched()
{
    m_worker.Join();
    if (m_bAbort.load()) {
        EndTransfer(false);
    } else if (!m_result.Ok()) {
        Fail(FailureText(m_result));
    } else {
        m_data = std::move(m_result.bytes);
        m_nSize = m_data.size();
        EndTransfer(false);
    }
}

void CUrlDownloadDlg::EndTransfer(bool failed)
{
    m_bIdle = true;
    if (m_bAbort.load()) {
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
    m_bAbort.store(true);
    m_cancel->setEnabled(false);
    SetStatus("Aborting transfer...");
}

void CUrlDownloadDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnClose();
}

void CUrlDownloadDlg::reject()
{
    OnClose();
}
