// The two plug-in module interfaces: the functions a detection module and a
// recognition module export by name, and the records they exchange with the host.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"

class CFaceImage;

#define MODULE_EXPORT __attribute__((visibility("default")))

// Five strings in a row; the host passes &author and the module assigns all five.
struct ModuleInfo {
    CString author;
    CString moduleName;  // the menu text
    CString dllName;     // the bare file name the host installs and loads
    CString version;     // up to three dot-separated decimal numbers
    CString contact;
};

// One match of a recognition: the training sample's position and its distance.
struct foundFace {
    int index;
    double distance;
};
static_assert(sizeof(foundFace) == 16 && offsetof(foundFace, index) == 0 && offsetof(foundFace, distance) == 8,
              "foundFace is 16 bytes: int index, 4 bytes of alignment, double distance");

extern "C" {
// Detection module.
MODULE_EXPORT void Detector_Version(CString* info);
MODULE_EXPORT void Detector_Init();
// The module receives its own copy of the picture and destroys it.
MODULE_EXPORT void Detector_Detect(CFaceImage image);
// Replaces the contents of faces with the faces of the last detection
// (picture pixels, rows counted from the top).
MODULE_EXPORT void Detector_GetFace(std::vector<CRect>& faces);
MODULE_EXPORT void Detector_ParaSet();

// Recognition module. Pictures are rows x cols ints, bottom picture row first;
// the host owns the arrays and the module copies what it keeps.
MODULE_EXPORT void Recognizer_Version(CString* info);
MODULE_EXPORT void Recognizer_Init();
MODULE_EXPORT void Recognizer_SetSample(int** samples, int count, int rows, int cols);
MODULE_EXPORT void Recognizer_ParaSet();
MODULE_EXPORT void Recognizer_Train();
// Appends the matches nearer than the threshold to results, nearest first.
MODULE_EXPORT void Recognizer_Recognize(int** image, int rows, int cols, std::vector<foundFace>* results);
}

// Pointer types the host resolves the exports into.
using PFN_Detector_Version = decltype(&Detector_Version);
using PFN_Detector_Init = decltype(&Detector_Init);
using PFN_Detector_Detect = decltype(&Detector_Detect);
using PFN_Detector_GetFace = decltype(&Detector_GetFace);
using PFN_Detector_ParaSet = decltype(&Detector_ParaSet);
using PFN_Recognizer_Version = decltype(&Recognizer_Version);
using PFN_Recognizer_Init = decltype(&Recognizer_Init);
using PFN_Recognizer_SetSample = decltype(&Recognizer_SetSample);
using PFN_Recognizer_ParaSet = decltype(&Recognizer_ParaSet);
using PFN_Recognizer_Train = decltype(&Recognizer_Train);
using PFN_Recognizer_Recognize = decltype(&Recognizer_Recognize);
