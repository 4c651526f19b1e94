// A loaded detection module with its five entry points. Documents hold it
// shared, and so does a running detection, so neither choosing another
// module nor closing the window unloads a module under a detection.
#pragma once

#include "app/registry/moduleexports.h"
#include "platform/image/faceimage.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

#include <memory>
#include <vector>

class CDetectorModule {
public:
    // The registered module dllName, used only when it exports all five
    // functions; null otherwise, with the reason in status.
    static std::shared_ptr<CDetectorModule> Load(const CString& dllName, ModuleLoadStatus& status);

    const CString& GetName() const { return m_lib.GetName(); }
    void Init() const { m_pfnInit(); }
    // The module turns its copy grey and destroys it.
    void Detect(CFaceImage copy) const { m_pfnDetect(std::move(copy)); }
    // Replaces faces with what the last detection found.
    void GetFace(std::vector<CRect>& faces) const { m_pfnGetFace(faces); }
    void ParaSet() const { m_pfnParaSet(); }

private:
    CModuleLibrary m_lib;
    PFN_Detector_Init m_pfnInit = nullptr;
    PFN_Detector_Detect m_pfnDetect = nullptr;
    PFN_Detector_GetFace m_pfnGetFace = nullptr;
    PFN_Detector_ParaSet m_pfnParaSet = nullptr;
};
