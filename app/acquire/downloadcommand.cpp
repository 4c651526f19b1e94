// "下载图像", the application's command: the download dialog, then the bytes
// decoded into one document per frame, titled with the address.
#include "app/acquire/urldownloaddlg.h"
#include "app/demoapp.h"
#include "app/demodoc.h"
#include "platform/image/imagefile.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/msgbox.h"

#include <memory>

namespace {
// A new document titled as given (never used as a format) with the picture.
CDemoDoc* OpenPicture(CDocTemplate* tmpl, std::unique_ptr<CFaceImage> picture, const CString& title)
{
    auto* doc = dynamic_cast<CDemoDoc*>(tmpl->OpenDocumentFile(CString()));
    if (!doc)
        return nullptr;
    doc->SetPicture(std::move(picture));
    doc->SetTitle(title);
    doc->UpdateAllViews(nullptr, WM_IMAGE_DONE);
    doc->UpdateStatusBar();
    return doc;
}

std::unique_ptr<CFaceImage> DecodeFrame(CImageMemFile& stream, int frame, int type)
{
    auto picture = std::make_unique<CFaceImage>();
    picture->SetFrame(frame);
    stream.Seek(0, SEEK_SET);
    picture->Decode(&stream, type);
    return picture;
}
}  // namespace

void CDemoApp::OnDownloadFromUrl()
{
    CUrlDownloadDlg dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK || dialog.m_nSize == 0 || !m_pImageTemplate)
        return;
    CImageMemFile stream(dialog.m_data.data(), dialog.m_data.size());
    const CString url = dialog.m_strURL;
    // The extension after the address's last dot names the format; without
    // one (or one the table does not know) the kit recognises it.
    const int dot = url.ReverseFind('.');
    CString ext = dot < 0 ? CString() : url.Mid(dot + 1);
    ext.MakeLower();
    const int type = CDemoDoc::FindType(ext);

    std::unique_ptr<CFaceImage> first = DecodeFrame(stream, 0, type);
    const int frames = first->GetNumFrames();
    if (!OpenPicture(m_pImageTemplate, std::move(first), url) || frames <= 1)
        return;
    CString question;
    question.Format("File with %d images. Read all?", frames);
    if (AfxMessageBox(question, MB_OKCANCEL) != IDOK)
        return;
    const int slash = url.ReverseFind('\\');
    const CString name = slash < 0 ? url : url.Mid(slash + 1);
    for (int i = 1; i < frames; ++i) {
        CString title;
        title.Format("%s (%d)", name.GetString(), i + 1);
        OpenPicture(m_pImageTemplate, DecodeFrame(stream, i, type), title);
    }
}
