#include "app/facedb/facedbtemplates.h"

#include "app/childframe.h"
#include "platform/ui/doctemplate.h"
#include "app/facedb/facebrowview.h"
#include "app/facedb/facedbdoc.h"
#include "app/facedb/facedbframe.h"

namespace {
constexpr unsigned IDR_FACEDB = 145;
constexpr unsigned IDR_FACEBROWSE = 146;
}

CDocTemplate* CreateFaceDBTemplate(CAppServices& services)
{
    // The factory captures services by reference, so the services object must outlive this
    // template and every document it creates. The management window passes no view factory because
    // CFaceDBFrame builds its own views in OnCreateClient.
    return new CDocTemplate(
        IDR_FACEDB, "\n人脸数据库管理\n", [&services] { return new CFaceDBDoc(&services); },
        [] { return new CFaceDBFrame; }, nullptr);
}

CDocTemplate* CreateFaceBrowseTemplate(CAppServices& services)
{
    // Both templates create the same document type with services. Only the frame and the single
    // page view differ.
    return new CDocTemplate(
        IDR_FACEBROWSE, "\n浏览人脸数据库\n", [&services] { return new CFaceDBDoc(&services); },
        [] { return new CChildFrame; }, [] { return new CFaceBrowView; });
}
