// The image commands of the image document, one row each (imageoperation.h
// says what a row holds; fields left out keep their defaults: a job with an
// undo step that changes the picture, is timed and follows the rule).
#include "app/imageops/imageoperation.h"

#include "app/commandids.h"
#include "platform/image/faceimage.h"

const std::vector<ImageOperation>& ImageOperations()
{
    static const std::vector<ImageOperation> kOperations = {
        {.id = ID_GRAYSCALE, .run = [](CFaceImage& p, OpRun&) { p.GrayScale(); }},
        {.id = ID_WINDOW_DUPLICATE,
         .run = [](CFaceImage& p,
                   OpRun& run) { run.windows.push_back({std::make_unique<CFaceImage>(p, true, true, true), "Copy %d of %s"}); },
         .thread = OpThread::Ui,
         .undoStep = false,
         .changesPicture = false,
         .timed = false},
    };
    return kOperations;
}
