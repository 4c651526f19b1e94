/*
 * Registers the recognition commands' menu texts and prompts, then builds the template whose
 * factories create the recognition document and frame.
 */
#include "app/facedb/recogtemplate.h"

#include "platform/ui/commandtable.h"
#include "platform/ui/doctemplate.h"
#include "app/facedb/facerecogdoc.h"
#include "app/facedb/facerecognitionframe.h"
#include "app/facedb/recogids.h"

namespace {
constexpr unsigned IDR_RECOGNITION = 171;

const CommandInfo kRecogCommands[] = {
    {ID_RECOG_OPEN_TEST, "打开(&O)...\tCtrl+O", "", "", "打开一个待识别的人脸图像\n打开图像"},
    {ID_RECOG_TRAIN, "训练", "", "", "用数据库中的全部人脸训练识别算法\n训练"},
    {ID_RECOG_RECOGNIZE, "识别人脸", "", "", "在数据库中查找与待识别人脸相近的人脸\n识别人脸"},
    {ID_RECOG_PARASET, "参数设置", "", "", "设置识别算法的参数\n参数设置"},
};
}  // namespace

CDocTemplate* CreateRecogTemplate(CAppServices& services)
{
    CCommandTable::Register(kRecogCommands, static_cast<int>(std::size(kRecogCommands)));
    // The document factory keeps a reference to services, which must outlive the template and
    // every document it makes.
    return new CDocTemplate(
        IDR_RECOGNITION, "", [&services] { return new CFaceRecogDoc(services); }, [] { return new CFaceRecognitionFrame; }, nullptr);
}
