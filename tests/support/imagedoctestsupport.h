// A running program in a private program directory, with message boxes and
// file dialogs answered in place of the user, and pictures made for the tests.
#pragma once

#include "tests/support/apptestsupport.h"

#include "app/demodoc.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/mdichildwnd.h"
#include "app/demoview.h"
#include "platform/image/faceimage.h"
#include "app/imagefiledialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/statusbar.h"

#include <QFile>

#include <memory>
#include <string>
#include <vector>

// A picture whose every pixel differs from its neighbours, so that round
// trips compare real content.
inline std::unique_ptr<CFaceImage> Gradient(int width, int height)
{
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->SetPixelColor(x, y, RGB(x * 255 / width, y * 255 / height, (x * 7 + y * 13) & 0xFF));
    return picture;
}

inline bool SamePixels(const CFaceImage& a, const CFaceImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue) return false;
        }
    return true;
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ImageDocWorld {
public:
    ImageDocWorld()
    {
        m_prevBox = SetMessageBoxHook([this](const CString& text, unsigned) {
            messages.push_back(text.str());
            return boxAnswer;
        });
        m_prevDialog = CImageFileDialog::SetModalHook([this](CImageFileDialog& dialog) {
            proposed.push_back(dialog.GetPathName().str());
            dialogFilters = dialog.GetFilterCount();
            dialogFilterIndex = dialog.GetFilterIndex();
            if (dialogAnswer.isEmpty()) return IDCANCEL;
            if (chooseFilter > 0) dialog.SetFilterIndex(chooseFilter);
            dialog.selectFile(dialogAnswer);
            return IDOK;
        });
        run = std::make_unique<ProgramRun>();
    }
    ~ImageDocWorld()
    {
        run.reset();
        CImageFileDialog::SetModalHook(m_prevDialog);
        SetMessageBoxHook(m_prevBox);
    }

    CDemoDoc* Open(const QString& path)
    {
        auto* doc = dynamic_cast<CDemoDoc*>(run->app->OpenDocumentFile(CString(path.toStdString())));
        Pump();
        return doc;
    }
    // A new document holding the picture, as the commands that make pictures do.
    CDemoDoc* NewDocument(std::unique_ptr<CFaceImage> picture)
    {
        auto* doc = dynamic_cast<CDemoDoc*>(run->app->ImageTemplate()->OpenDocumentFile(CString()));
        doc->SetPicture(std::move(picture));
        doc->RefreshViews();
        Pump();
        return doc;
    }
    CDemoView* View(CDemoDoc* doc) const { return dynamic_cast<CDemoView*>(doc->GetFirstView()); }
    std::string Pane(int i) const { return run->Frame()->StatusBar()->GetPaneText(i).str(); }
    CMainFrame* Frame() const { return run->Frame(); }
    QString Path(const QString& name) const { return dir.Path(name); }

    ProgramDir dir;
    std::unique_ptr<ProgramRun> run;
    std::vector<std::string> messages;
    int boxAnswer = IDOK;
    // What the file dialog answers: a path (OK) or empty (Cancel), and the
    // type list entry to choose (from 1; 0 keeps the preset).
    QString dialogAnswer;
    int chooseFilter = 0;
    std::vector<std::string> proposed;
    int dialogFilters = 0;
    int dialogFilterIndex = 0;

private:
    MessageBoxHook m_prevBox;
    CImageFileDialog::ModalHook m_prevDialog;
};
