/*
 * Shows modal message boxes, mapping the MB_ button and icon flags onto QMessageBox and its answer
 * back onto ID values. Every path ends in showBox, which publishes the caption through s_caption
 * for the box's lifetime and then asks the installed hook or runs a QMessageBox. AfxMessageBox
 * supplies the application title and posts calls from other threads to the UI thread, while
 * MessageBoxOf asks the caption hook first. Both hooks live in function-local statics that the Set
 * functions swap, returning the previous one.
 */
#include "platform/ui/msgbox.h"

#include "platform/ui/uithread.h"
#include "platform/ui/winapp.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <utility>

namespace {
MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

CaptionMessageBoxHook& captionHook()
{
    static CaptionMessageBoxHook h;
    return h;
}

// Only the UI thread shows boxes.
CString s_caption;

CString AppTitle()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetAppName() : CString();
}

int showBox(QWidget* owner, const CString& text, unsigned type, const CString& caption)
{
    // The outer caption is saved here, and Restore puts it back on every return, the hook path
    // included. A box opened while another is showing thus leaves the outer caption readable once
    // it closes.
    const CString outer = std::exchange(s_caption, caption);
    struct Restore {
        CString caption;
        ~Restore() { s_caption = caption; }
    } restore{outer};
    // The hook sees the type exactly as passed, before any default icon is added.
    if (hook())
        return hook()(text, type);
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromUtf8(caption.GetString()));
    box.setText(QString::fromUtf8(text.GetString()));
    // Without an icon of its own, a box shows the one its buttons suggest:
    // a question for Yes/No, a warning otherwise.
    if ((type & 0xF0) == 0)
        type |= ((type & 0x0F) == MB_YESNO || (type & 0x0F) == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Any other button code, MB_OK included, gives a lone Ok button.
    switch (type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Room for the whole caption: a short text would leave the box so
    // narrow that its title is cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120, 0,
                                      QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Ok, and any answer not listed here, map to IDOK.
    switch (box.exec()) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDOK;
    }
}
}  // namespace

int AfxMessageBox(const CString& text, unsigned type)
{
    return AfxMessageBox(text, type, AppTitle());
}

int AfxMessageBox(const CString& text, unsigned type, const CString& caption)
{
    // The lambda holds copies of the text, type and caption. The worker's result is always IDOK,
    // whatever the user later picks.
    if (!IsUiThread()) {
        // A worker's message is shown by the UI thread; the worker goes on.
        if (QCoreApplication* app = QCoreApplication::instance())
            PostToUi(app, [text, type, caption] { showBox(QApplication::activeWindow(), text, type, caption); });
        return IDOK;
    }
    return showBox(QApplication::activeWindow(), text, type, caption);
}

CString MessageBoxCaption()
{
    // Outside any box this holds whatever was there before the outermost box began.
    return s_caption;
}

int MessageBoxOf(QWidget* owner, const CString& text, const CString& caption, unsigned type)
{
    // The caption hook wins; without it showBox still falls back on the plain hook.
    if (captionHook())
        return captionHook()(text, caption, type);
    return showBox(owner, text, type, caption);
}

CaptionMessageBoxHook SetCaptionMessageBoxHook(CaptionMessageBoxHook h)
{
    // The old hook is moved out before the new one is stored, so it can be handed back.
    CaptionMessageBoxHook old = std::move(captionHook());
    captionHook() = std::move(h);
    return old;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook h)
{
    MessageBoxHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}
