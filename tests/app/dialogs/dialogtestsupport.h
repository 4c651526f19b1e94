// Answering the image parameter dialogs in place of the user: message boxes
// are counted, the modal run is handed to the test, typing goes through key
// events as a user's would.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/msgbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

// Records every message box with its caption; answers OK.
class MessageLog {
public:
    MessageLog()
    {
        m_prev = SetMessageBoxHook([this](const CString& text, unsigned type) {
            texts.push_back(text.str());
            captions.push_back(MessageBoxCaption().str());
            types.push_back(type);
            return IDOK;
        });
    }
    ~MessageLog() { SetMessageBoxHook(m_prev); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<unsigned> types;

private:
    MessageBoxHook m_prev;
};

// Runs body as the user of the next modal dialog.
class ModalAnswer {
public:
    explicit ModalAnswer(CImageDlg::ModalHook body) { m_prev = CImageDlg::SetModalHook(std::move(body)); }
    ~ModalAnswer() { CImageDlg::SetModalHook(m_prev); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

private:
    CImageDlg::ModalHook m_prev;
};

// Replaces the field's text by typing, as a user would.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Replaces the field's text in one edit, as a paste does.
inline void Paste(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

inline std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}
