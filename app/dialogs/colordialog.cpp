#include "app/dialogs/colordialog.h"

#include "platform/ui/mdiframewnd.h"
#include "platform/ui/msgbox.h"

namespace {
CColorDialog::ModalHook s_hook;
}

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

CColorDialog::CColorDialog(COLORREF initial, COLORREF* customColors, QWidget* parent)
    : QColorDialog(ToQColor(initial), parent ? parent : static_cast<QWidget*>(AfxGetMainWnd())),
      m_color(initial),
      m_pCustomColors(customColors)
{
    // The chooser's own dialog: the custom colours are those of the caller.
    setOption(QColorDialog::DontUseNativeDialog);
}

CColorDialog::ModalHook CColorDialog::SetModalHook(ModalHook hook)
{
    std::swap(s_hook, hook);
    return hook;
}

int CColorDialog::DoModal()
{
    // The custom colours are a setting of the whole process in Qt: load ours
    // before and take them back after.
    if (m_pCustomColors)
        for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(m_pCustomColors[i]));
    int result;
    if (s_hook) {
        result = s_hook(*this);
    } else {
        setCurrentColor(ToQColor(m_color));
        result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
        if (result == IDOK) m_color = FromQColor(selectedColor());
    }
    if (m_pCustomColors)
        for (int i = 0; i < 16; ++i) m_pCustomColors[i] = FromQColor(QColorDialog::customColor(i));
    return result;
}
