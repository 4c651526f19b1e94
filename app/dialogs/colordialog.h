// CColorDialog: the colour chooser of the dialogs, opened in full at an
// initial colour, over QColorDialog. Tests answer it through the hook.
#pragma once

#include "platform/base/colour.h"

#include "platform/ui/msgbox.h"

#include <QColorDialog>

#include <functional>

class CColorDialog : public QColorDialog {
    Q_OBJECT
public:
    // customColors: 16 entries that the chooser shows and may change; null
    // for none.
    explicit CColorDialog(COLORREF initial, COLORREF* customColors = nullptr, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color) { m_color = color; }

    // The hook sees the dialog, may change its colour with SetColor, and
    // answers IDOK or IDCANCEL.
    using ModalHook = std::function<int(CColorDialog& dialog)>;
    static ModalHook SetModalHook(ModalHook hook);

private:
    COLORREF m_color;
    COLORREF* m_pCustomColors;
};

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
