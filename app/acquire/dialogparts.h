// Pieces the acquisition dialogs share: their buttons, labels for the
// drivers' texts, and a modal run that a test can answer in place of the user.
#pragma once

#include "platform/ui/msgbox.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <utility>

class QHBoxLayout;
class QLabel;
class CIconButton;

// An icon button of the dialogs' size; no icon when icon is null.
CIconButton* DialogButton(QWidget* parent, const QString& text, const char* icon = nullptr);
// The buttons in a row on the right.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);
// A label that shows its text as it is: device names, option titles and
// messages come from the drivers and are no markup.
QLabel* PlainLabel(QWidget* parent, const QString& text = QString());
// The same as the label of a field, which names the field for readers of the
// screen; an ampersand stays an ampersand, no mnemonic.
QLabel* PlainFieldLabel(QWidget* parent, const QString& text, QWidget* field);

// DoModal for Dialog: IDOK or IDCANCEL, or the answer of the hook a test set.
template <typename Dialog>
class CModalHook {
public:
    using ModalHook = std::function<int(Dialog& dialog)>;
    // Returns the previous hook.
    static ModalHook SetModalHook(ModalHook hook)
    {
        std::swap(Hook(), hook);
        return hook;
    }
    int DoModal()
    {
        auto& dialog = static_cast<Dialog&>(*this);
        if (Hook())
            return Hook()(dialog);
        return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    }

private:
    static ModalHook& Hook()
    {
        static ModalHook hook;
        return hook;
    }
};
