// The application's image file type lookups and prompt, kept beside the table
// and the dialog they use.
#include "app/demoapp.h"
#include "app/imagefiledialog.h"
#include "app/imagetypes.h"
#include "app/services/appservices.h"

// Each lookup hands its arguments to the ImageTypes table and returns its answer unchanged, so
// CDemoApp and the table agree on every type number and filter index.
int CDemoApp::FilterIndexOfType(int type, bool open) { return ImageTypes::FilterIndexOfType(type, open); }
int CDemoApp::TypeOfFilterIndex(int index, bool open) { return ImageTypes::TypeOfFilterIndex(index, open); }
CString CDemoApp::ExtensionsOfType(int type) { return ImageTypes::ExtensionsOfType(type); }
CString CDemoApp::DescriptionOfType(int type) { return ImageTypes::DescriptionOfType(type); }
bool CDemoApp::CanSaveType(int type) { return ImageTypes::CanSaveType(type); }
CString CDemoApp::BuildFilterString(bool open) { return ImageTypes::BuildFilterString(open); }

// The dialog's previews are decoded by the application services' job runner, and the answer is
// PromptForImageFileName's own: true only when the user pressed OK.
bool CDemoApp::PromptForFileName(CString& fileName, unsigned titleId, unsigned flags, bool open, int* type)
{
    return PromptForImageFileName(fileName, titleId, flags, open, type, Services().Jobs());
}
