// CDetectorHost: the detection side of an image document. It binds the
// document to a detection module chosen in "检测算法选择", runs a detection of
// the document's picture as a job, calls the module's parameter dialog,
// installs modules, keeps the faces found, and hands the face under the
// pointer to the face database window or to the recognition window.
#pragma once

#include "app/detectormodule.h"
#include "platform/base/geometry.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/jobrunner.h"

#include <memory>
#include <vector>

class CAppServices;
class CDemoDoc;
class CDocument;

class CDetectorHost : public CCmdTarget {
public:
    CDetectorHost(CAppServices& services, CDemoDoc& doc);

    // Unloads the current module and loads entry index of the registered
    // detection modules; an index outside them leaves no module, silently.
    void LoadDetector(int index);
    const CDetectorModule* GetModule() const { return m_module.get(); }
    bool IsDetecting() const { return m_slot.IsRunning(); }

    const std::vector<CRect>& GetFaces() const { return m_faces; }
    void SetFaces(std::vector<CRect> faces);
    int GetSelectedFace() const { return m_nSelectedFace; }
    void SetSelectedFace(int face) { m_nSelectedFace = face; }
    // Face i scaled by zoom, cut toward zero; empty when i is no index.
    CRect GetFaceRect(int i, float zoom) const;
    // The first face whose zoomed rectangle holds the zoomed point, also kept
    // as the selected face; -1 when none does.
    int HitTestFace(CPoint point, float zoom);

private:
    struct Found {
        std::vector<CRect> faces;
        double seconds = 0;
    };
    void RegisterCommands();
    int IndexOf(unsigned id) const;
    void OnChooseDetector(unsigned id);
    bool IsModuleFree() const;
    void OnDetectFace();
    void OnDetectionDone(Found found);
    void OnParaSet();
    void OnRegisterDetector();
    bool CanHandOverFace() const;
    bool CropSelectedFace(CFaceImage& face);
    void OnAddToFaceDatabase();
    void OnRecognizeFace();

    CAppServices& m_services;
    CDemoDoc& m_doc;
    CJobSlot m_slot;
    std::shared_ptr<CDetectorModule> m_module;
    bool m_bInitDone = false;  // Detector_Init ran for the module loaded now
    int m_nDetector = 0;       // the chosen entry; -1 after an installation
    std::vector<CRect> m_faces;
    int m_nSelectedFace = -1;
};
