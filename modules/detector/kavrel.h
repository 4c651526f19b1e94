// Kavrel, the detection module: the module-wide detector object behind the
// exported detection interface.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/base/geometry.h"
#include "modules/interface/moduleinterface.h"

#include <memory>
#include <vector>

class CSvmFaceDetector;

class MODULE_EXPORT CKavrel {
public:
    CKavrel();
    virtual ~CKavrel();
    // A copy has the same kind, settings, picture and faces, and loads its
    // own models at its next detection.
    CKavrel(const CKavrel& other);
    CKavrel& operator=(const CKavrel& other);

    // 0 selects the support-vector detector, the only kind there is; with any
    // other kind the methods below do nothing.
    void SetFaceDetectKind(int kind);
    void SetDetectPic(CFaceImage image);
    void DetectFace();
    void GetFaceRects(std::vector<CRect>& faces);
    void ParaSet();
    void SetReload();

private:
    std::unique_ptr<CSvmFaceDetector> m_detector;
    int m_detectKind = 0;
};
