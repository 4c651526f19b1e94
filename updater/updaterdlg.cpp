/*
 * Runs the update dialog. The check button starts one CAutoUpdater on a worker thread, and
 * CDialogUpdateOwner carries its texts, progress and Yes/No question to the UI thread through
 * PostToUi. When the worker ends it posts OnCheckDone, which joins it, re-enables the controls and
 * shows the result. Closing the window during a check raises the shared cancel flag and answers
 * any question with No; the window then closes once the check reports back.
 */
#include "updater/updaterdlg.h"

#include "updater/autoupdater.h"
#include "updater/updateraboutdlg.h"

#include "platform/ui/bandprogressctrl.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uithread.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

// Dialog units of the window's layout, at 1.5 x 1.625 pixels each.
QRect Dlu(int x, int y, int width, int height)
{
    // Integer division truncates: the window's 268 x 139 units become 402 x 225 pixels.
    return QRect(x * 3 / 2, y * 13 / 8, width * 3 / 2, height * 13 / 8);
}

const char* const kAboutItem = "关于 Orvane在线升级(&A)...";

}  // namespace

// The engine's view of the dialog. Texts and progress from the worker are kept
// here and handed over in one queued call however many arrive meanwhile; the
// question is asked on the UI thread while the worker waits for the answer.
class CDialogUpdateOwner : public CUpdateOwner {
public:
    explicit CDialogUpdateOwner(CUpdaterDlg* dialog) : m_dialog(dialog) {}

    void Begin()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = false;
    }

    void SetFileText(const CString& text) override
    {
        std::lock_guard lock(m_mutex);
        m_file = text;
        m_fileChanged = true;
        PostLocked();
    }

    void SetProgress(int rangeKiB, int posKiB, const CString& sizeText) override
    {
        std::lock_guard lock(m_mutex);
        m_range = rangeKiB;
        m_pos = posKiB;
        m_size = sizeText;
        m_progressChanged = true;
        PostLocked();
    }

    bool AskToUpdate() override
    {
        std::unique_lock lock(m_mutex);
        m_answered = false;
        PostToUi(m_dialog, [this] { Ask(); });
        // The worker blocks until Ask records an answer or Cancel is called; the predicate also
        // covers spurious wakeups and a Cancel that came before the wait began.
        m_changed.wait(lock, [this] { return m_answered || m_cancelled; });
        return m_answered && m_answer && !m_cancelled;
    }

    // Closing the dialog answers a pending or coming question with No.
    void Cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }

private:
    // At most one Flush is queued at a time; updates arriving before it runs only replace the
    // stored values, so a burst of progress costs one queued call.
    void PostLocked()
    {
        if (m_posted) return;
        m_posted = true;
        PostToUi(m_dialog, [this] { Flush(); });
    }

    void Flush()
    {
        std::unique_lock lock(m_mutex);
        // Clearing m_posted under the lock, before the copy, means an update that lands after the
        // copy posts a new Flush instead of being lost.
        m_posted = false;
        const bool file = std::exchange(m_fileChanged, false);
        const bool progress = std::exchange(m_progressChanged, false);
        const CString fileText = m_file, sizeText = m_size;
        const int range = m_range, pos = m_pos;
        lock.unlock();
        if (file) m_dialog->m_strFile = fileText;
        if (progress) {
            m_dialog->m_strSize = sizeText;
            m_dialog->m_progress->SetRange(0, range);
            m_dialog->m_progress->SetPos(pos);
        }
        m_dialog->UpdateData(false);
    }

    void Ask()
    {
        {
            std::lock_guard lock(m_mutex);
            // A question queued before the dialog closed shows no box; the worker was already
            // woken by Cancel.
            if (m_cancelled) return;
        }
        const int answer = MessageBoxOf(m_dialog, "Orvane升级程序检测到新版本，是否升级?", "Orvane在线升级",
                                        MB_YESNO | MB_ICONQUESTION);
        // If Cancel came while the box was open, the answer is still stored but AskToUpdate
        // returns false.
        std::lock_guard lock(m_mutex);
        m_answered = true;
        m_answer = answer == IDYES;
        m_changed.notify_all();
    }

    CUpdaterDlg* m_dialog;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_posted = false;
    bool m_fileChanged = false, m_progressChanged = false;
    CString m_file, m_size;
    int m_range = 0, m_pos = 0;
    bool m_answered = false, m_answer = false, m_cancelled = false;
};

CString UpdateResultText(int result)
{
    // Only three results have their own text; every other code, such as no connection, a missing
    // file or a failed download, shows the network message.
    switch (result) {
    case kUpdateDone: return "升级完成";
    case kUpdateUpToDate: return "您的版本是最新的，不必要升级.";
    case kUpdateNotDone: return "升级没有完成，请关闭主程序重试.";
    default: return "下载文件失败，请检查网络";
    }
}

QIcon UpdaterIcon()
{
    // A white arrow into a tray on blue: drawn, so the program needs no icon file.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x5A, 0xA8));
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setBrush(Qt::white);
    const QPointF arrow[] = {{13, 5}, {19, 5}, {19, 14}, {24, 14}, {16, 22}, {8, 14}, {13, 14}};
    p.drawPolygon(arrow, 7);
    p.drawRect(7, 24, 18, 3);
    return QIcon(pixmap);
}

CUpdaterDlg::CUpdaterDlg(const UpdaterSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_owner(std::make_unique<CDialogUpdateOwner>(this))
{
    setWindowTitle("Orvane在线升级");
    m_hIcon = UpdaterIcon();
    setWindowIcon(m_hIcon);
    setFixedSize(Dlu(0, 0, 268, 139).size());

    m_checkButton = new QPushButton("检查最新版本", this);
    m_checkButton->setGeometry(Dlu(16, 19, 76, 17));
    m_fileLabel = new QLabel("下载文件", this);
    m_fileLabel->setGeometry(Dlu(18, 46, 122, 13));
    m_progress = new CBandProgressCtrl(this);
    m_progress->setGeometry(Dlu(18, 70, 189, 14));
    // Bordered, so that an empty bar still shows where it is.
    m_progress->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_sizeLabel = new QLabel("文件大小", this);
    m_sizeLabel->setGeometry(Dlu(18, 89, 186, 11));
    m_closeBox = new QCheckBox("下载完成后关闭对话框", this);
    m_closeBox->setGeometry(Dlu(18, 103, 123, 16));
    m_fileLabel->setTextFormat(Qt::PlainText);
    m_sizeLabel->setTextFormat(Qt::PlainText);

    connect(m_checkButton, &QPushButton::clicked, this, [this] { OnCheckLatest(); });
    // The labels start blank: the members replace the resource texts.
    UpdateData(false);
}

CUpdaterDlg::~CUpdaterDlg()
{
    // The worker is still running only if the dialog goes away mid-check. Raising both cancels
    // first lets join return after the worker's next cancel check, instead of after a whole
    // download or a question never answered. m_owner is a member, so it outlives this join.
    if (m_worker.joinable()) {
        m_cancel = true;
        m_owner->Cancel();
        m_worker.join();
    }
}

void CUpdaterDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_bClose = m_closeBox->isChecked();
        return;
    }
    m_fileLabel->setText(QString::fromUtf8(m_strFile.GetString()));
    m_sizeLabel->setText(QString::fromUtf8(m_strSize.GetString()));
    m_closeBox->setChecked(m_bClose);
}

void CUpdaterDlg::OnCheckLatest()
{
    // A click while a check runs does nothing.
    if (IsChecking()) return;
    // The box is read before it is disabled, so its state at the start decides whether the dialog
    // closes afterwards.
    UpdateData(true);
    m_checkButton->setEnabled(false);
    m_closeBox->setEnabled(false);
    m_cancel = false;
    m_owner->Begin();
    // Settings and the stall time are copied into the thread. m_cancel and m_owner are reached
    // through this and stay valid because OnCheckDone or the destructor joins the thread first. A
    // stall time of 0 or less keeps the default limits.
    m_worker = std::thread([this, settings = m_settings, stallMs = m_stallMs] {
        CAutoUpdater engine;
        engine.SetOwner(m_owner.get());
        engine.SetPublicKey(settings.publicKey);
        engine.SetCancelFlag(&m_cancel);
        if (stallMs > 0) {
            UpdateLimits limits;
            limits.stallTimeout = std::chrono::milliseconds(stallMs);
            engine.SetLimits(limits);
        }
        const int result = engine.CheckAndUpdate(settings.baseAddress);
        const CString error = engine.GetErrorText();
        PostToUi(this, [this, result, error] { OnCheckDone(result, error); });
    });
}

void CUpdaterDlg::OnCheckDone(int result, const CString& error)
{
    m_worker.join();  // its last act was posting this call
    m_checkButton->setEnabled(true);
    m_closeBox->setEnabled(true);
    // Every failure with a reason goes to stderr, even when the window is closing.
    if (result != kUpdateDone && !error.IsEmpty()) std::fprintf(stderr, "updater: %s\n", error.GetString());
    // A close asked for during the check is carried out now, without any message.
    if (m_closeRequested) {
        QDialog::reject();
        return;
    }
    if (result == kUpdateCancelled) return;
    if (result == kUpdateDatabaseError) {
        // As a database exception would: the engine's text, and the dialog stays.
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    MessageBoxOf(this, UpdateResultText(result), "在线升级", MB_OK | MB_ICONINFORMATION);
    // The dialog closes after the message is dismissed whenever the box was ticked when the check
    // began, whatever the result.
    if (m_bClose) accept();
}

void CUpdaterDlg::reject()
{
    // Escape or closing the window during a check only starts the cancel; the dialog stays until
    // OnCheckDone sees m_closeRequested.
    if (IsChecking()) {
        m_closeRequested = true;
        m_cancel = true;
        m_owner->Cancel();
        return;
    }
    QDialog::reject();
}

void CUpdaterDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // Stands in for the About item of the window's system menu.
    QMenu menu(this);
    menu.addAction(QString::fromUtf8(kAboutItem), this, [this] { ShowAbout(); });
    menu.exec(event->globalPos());
}

void CUpdaterDlg::ShowAbout()
{
    CUpdaterAboutDlg about(this);
    about.exec();
}
