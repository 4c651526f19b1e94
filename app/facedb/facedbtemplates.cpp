#include "facedbtemplates.h"

#include "childframe.h"
#include "doctemplate.h"
#include "facebrowview.h"
#include "facedbdoc.h"
#include "facedbframe.h"

namespace {
constexpr unsigned IDR_FACEDB = 145;
constexpr unsigned IDR_FACEBROWSE = 146;
}

CDocTemplate* CreateFaceDBTemplate()
{
    return new CDocTemplate(
        IDR_FACEDB, "\n人脸数据库管理\n", [] { return new CFaceDBDoc; }, [] { return new CFaceDBFrame; }, nullptr);
}

CDocTemplate* CreateFaceBrowseTemplate()
{
    return new CDocTemplate(
        IDR_FACEBROWSE, "\n浏览人脸数据库\n", [] { return new CFaceDBDoc; }, [] { return new CChildFrame; },
        [] { return new CFaceBrowView; });
}
