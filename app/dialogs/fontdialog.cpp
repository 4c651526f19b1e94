/*
 * Wraps QFontDialog in a DoModal that returns IDOK or IDCANCEL and keeps the chosen font in
 * m_font; when a process-wide hook is set, it answers instead of the dialog.
 */
#include "app/dialogs/fontdialog.h"

#include "platform/ui/mdiframewnd.h"
#include "platform/ui/msgbox.h"

namespace {
CFontDialog::ModalHook s_hook;
}

CFontDialog::CFontDialog(const QFont& initial, QWidget* parent)
    : QFontDialog(initial, parent ? parent : static_cast<QWidget*>(AfxGetMainWnd())), m_font(initial)
{
    setOption(QFontDialog::DontUseNativeDialog);
}

CFontDialog::ModalHook CFontDialog::SetModalHook(ModalHook hook)
{
    // Swapping hands the caller the previous hook so that it can be restored.
    std::swap(s_hook, hook);
    return hook;
}

int CFontDialog::DoModal()
{
    // With a hook set, its return value is the result, and m_font is not updated here.
    if (s_hook) return s_hook(*this);
    setCurrentFont(m_font);
    if (exec() != QDialog::Accepted) return IDCANCEL;
    m_font = selectedFont();
    return IDOK;
}
