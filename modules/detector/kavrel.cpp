/*
 * Keeps one module-wide CKavrel and exposes it through C-linkage functions. Detector_Init selects
 * kind 0, Detector_Detect hands in a picture and runs detection, Detector_GetFace returns the
 * rectangles found, and Detector_ParaSet opens the parameter dialog. Every CKavrel method except
 * SetReload forwards to its CSvmFaceDetector only when the kind is 0. The exported calls run
 * inside Guarded, so std::bad_alloc ends as a line on stderr.
 */
#include "modules/detector/kavrel.h"

#include "modules/detector/svmfacedetector.h"
#include "modules/detector/detectparadlg.h"

#include <cstdio>
#include <new>
#include <utility>

namespace {
// Constructed when the module loads; every exported function works on this one object.
CKavrel theDetector;

// No exception crosses the module boundary: a call that runs out of memory
// ends as one that found nothing.
template <typename Call>
void Guarded(Call call)
{
    try {
        call();
    } catch (const std::bad_alloc&) {
        std::fputs("face detection: not enough memory\n", stderr);
    }
}
}  // namespace

CKavrel::CKavrel() : m_detector(std::make_unique<CSvmFaceDetector>())
{
    // The detector's messages appear in boxes titled with the module's name.
    m_detector->SetMessageSink(ShowDetectorMessage);
}

// Each copy owns a new detector copied from the other's, so the two never share one.
CKavrel::CKavrel(const CKavrel& other)
    : m_detector(std::make_unique<CSvmFaceDetector>(*other.m_detector)), m_detectKind(other.m_detectKind)
{
}

CKavrel& CKavrel::operator=(const CKavrel& other)
{
    if (this != &other) {
        // The new copy is made before the old detector is released, so a failed copy leaves this
        // object unchanged.
        m_detector = std::make_unique<CSvmFaceDetector>(*other.m_detector);
        m_detectKind = other.m_detectKind;
    }
    return *this;
}

// Defined here, where CSvmFaceDetector is complete, because unique_ptr needs the full type to
// delete it.
CKavrel::~CKavrel() = default;

void CKavrel::SetFaceDetectKind(int kind) { m_detectKind = kind; }

void CKavrel::SetDetectPic(CFaceImage image)
{
    if (m_detectKind == 0) m_detector->SetImage(std::move(image));
}

void CKavrel::DetectFace()
{
    if (m_detectKind == 0) m_detector->Detect();
}

void CKavrel::GetFaceRects(std::vector<CRect>& faces)
{
    // When the kind is 0, faces is replaced rather than appended to; otherwise it is left as it
    // was.
    if (m_detectKind == 0) faces = m_detector->Faces();
}

void CKavrel::ParaSet()
{
    if (m_detectKind == 0) m_detector->ParaSet();
}

// Forwards whatever the kind is.
void CKavrel::SetReload() { m_detector->SetReload(); }

extern "C" {

// info must hold at least five strings; slots 0 to 4 are filled.
void Detector_Version(CString* info)
{
    info[0] = "Orvane team";
    info[1] = kDetectorModuleName;
    info[2] = "vek_facedector.so";
    info[3] = "2.0.051208";
    info[4] = "https://orvane.example.org";
}

// Kind 0 is also the constructor's default.
void Detector_Init() { theDetector.SetFaceDetectKind(0); }

void Detector_Detect(CFaceImage image)
{
    Guarded([&] {
        theDetector.SetDetectPic(std::move(image));
        theDetector.DetectFace();
    });
}

void Detector_GetFace(std::vector<CRect>& faces)
{
    Guarded([&] { theDetector.GetFaceRects(faces); });
}

void Detector_ParaSet()
{
    Guarded([] { theDetector.ParaSet(); });
}

}  // extern "C"
