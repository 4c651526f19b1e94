/*
 * Loads a registered detection module and binds its four working entry points, returning a shared
 * instance, or null with the load result in status.
 */
#include "app/detectormodule.h"

std::shared_ptr<CDetectorModule> CDetectorModule::Load(const CString& dllName, ModuleLoadStatus& status)
{
    auto module = std::make_shared<CDetectorModule>();
    // Checks all five exports and calls the version export once.
    status = LoadRegisteredModule(module->m_lib, ModuleKind::Detector, dllName);
    // On any other status the new module is dropped, so a caller never holds one with unset
    // pointers.
    if (status != ModuleLoadStatus::Loaded) return nullptr;
    module->m_pfnInit = module->m_lib.Function<PFN_Detector_Init>("Detector_Init");
    module->m_pfnDetect = module->m_lib.Function<PFN_Detector_Detect>("Detector_Detect");
    module->m_pfnGetFace = module->m_lib.Function<PFN_Detector_GetFace>("Detector_GetFace");
    module->m_pfnParaSet = module->m_lib.Function<PFN_Detector_ParaSet>("Detector_ParaSet");
    return module;
}
