// The image commands of the image document, one row each (imageoperation.h
// says what a row holds; fields left out keep their defaults: a job with an
// undo step that changes the picture, is timed and follows the rule).
#include "app/imageops/imageoperation.h"

#include <algorithm>

const std::vector<ImageOperation>& ImageOperations()
{
    static const std::vector<ImageOperation> kOperations = [] {
        std::vector<ImageOperation> rows;
        AddPlainOperations(rows);
        AddDialogOperations(rows);
        AddPictureOperations(rows);
        AddNewPictureOperations(rows);
        AddAlphaOperations(rows);
        return rows;
    }();
    return kOperations;
}

const ImageOperation* FindImageOperation(unsigned id)
{
    const auto& rows = ImageOperations();
    auto it = std::find_if(rows.begin(), rows.end(), [id](const ImageOperation& op) { return op.id == id; });
    return it == rows.end() ? nullptr : &*it;
}
