// CFontDialog: the font chooser of the text dialog, over QFontDialog. Tests
// answer it through the hook.
#pragma once

#include "platform/ui/msgbox.h"

#include <QFontDialog>

#include <functional>

class CFontDialog : public QFontDialog {
    Q_OBJECT
public:
    explicit CFontDialog(const QFont& initial, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    QFont GetFont() const { return m_font; }
    void SetFont(const QFont& font) { m_font = font; }

    using ModalHook = std::function<int(CFontDialog& dialog)>;
    static ModalHook SetModalHook(ModalHook hook);

private:
    QFont m_font;
};
