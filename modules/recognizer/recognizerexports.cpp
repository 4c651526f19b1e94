// The recognition module's exports, each forwarding to the one recognizer
// that lives as long as the module is loaded.
#include "modules/interface/moduleinterface.h"
#include "modules/recognizer/vek_pcarecognition.h"

#ifndef TUMBRIN_AUTHOR
#define TUMBRIN_AUTHOR "Orvane team"
#endif
#ifndef TUMBRIN_CONTACT
#define TUMBRIN_CONTACT "https://orvane.example.org"
#endif

namespace {
CVEK_PCARecognition theRecognizer;
}

extern "C" {

void Recognizer_Version(CString* info)
{
    info[0] = TUMBRIN_AUTHOR;
    info[1] = "(K)PCA人脸识别";
    info[2] = "tumbrin.so";
    info[3] = "2.0.051208";
    info[4] = TUMBRIN_CONTACT;
}

void Recognizer_Init() {}

void Recognizer_SetSample(int** samples, int count, int rows, int cols)
{
    theRecognizer.SetSample(samples, count, rows, cols);
}

void Recognizer_ParaSet() { theRecognizer.ParaSet(); }

void Recognizer_Train() { theRecognizer.Train(); }

void Recognizer_Recognize(int** image, int rows, int cols, std::vector<foundFace>* results)
{
    if (results) theRecognizer.Recognition(image, rows, cols, *results);
}
}
