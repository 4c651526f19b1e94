// "下载图像", the application's command: the download dialog, then the bytes
// decoded into one document per frame, titled with the address.
#include "app/acquire/urldownloaddlg.h"
#include "app/demoapp.h"
#include "app/demodoc.h"
#include "app/services/appservices.h"
#include "platform/image/imagefile.h"
#include "platform/ui/mdiframewnd.h"

#include <memory>

namespace {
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
    CUrlDownloadDlg dialog(m_services->Jobs(), GetMainWnd());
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

    // A body that is no picture still gets its (empty) document.
    std::unique_ptr<CFaceImage> first = DecodeFrame(stream, 0, type);
    const int frames = first->GetNumFrames();
    m_services->ShowPictureWindow(std::move(first), url);
    const int slash = url.ReverseFind('\\');
    CDemoDoc::OfferFurtherFrames(m_pImageTemplate, frames, slash < 0 ? url : url.Mid(slash + 1),
                                 [&stream, type](int frame) { return DecodeFrame(stream, frame, type); });
}
