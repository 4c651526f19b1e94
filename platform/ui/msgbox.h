// Message boxes with the application title as caption. Tests install a hook
// that answers in place of the user.
#pragma once

#include "platform/base/cstring.h"

#include <functional>

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Modal on the UI thread; from another thread it is posted to the UI thread
// without waiting, and returns IDOK.
int AfxMessageBox(const CString& text, unsigned type = MB_OK);
// The same with a caption of its own in place of the application title.
int AfxMessageBox(const CString& text, unsigned type, const CString& caption);
// The caption of the box being shown, for hooks.
CString MessageBoxCaption();

using MessageBoxHook = std::function<int(const CString& text, unsigned type)>;
// Replaces the dialog (nullptr restores it). Returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

class QWidget;
// A box with a caption of its own, owned by owner (CWnd::MessageBox); UI thread only.
int MessageBoxOf(QWidget* owner, const CString& text, const CString& caption, unsigned type);

// Answers MessageBoxOf in place of the user; without one the plain hook is asked.
using CaptionMessageBoxHook = std::function<int(const CString& text, const CString& caption, unsigned type)>;
CaptionMessageBoxHook SetCaptionMessageBoxHook(CaptionMessageBoxHook hook);
