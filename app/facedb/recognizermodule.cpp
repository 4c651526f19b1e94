/*
 * Loads a recognition library and keeps five of its entry points as function pointers. InitOnce
 * calls the init export once per load, and Unload clears the pointers and the init flag before
 * releasing the library.
 */
#include "app/facedb/recognizermodule.h"

ModuleLoadStatus CRecognizerModule::Load(const CString& dllName)
{
    Unload();
    // Checks all six exports and calls the version export once.
    const ModuleLoadStatus status = LoadRegisteredModule(m_lib, ModuleKind::Recognizer, dllName);
    if (status != ModuleLoadStatus::Loaded) return status;
    // IsLoaded tests m_pfnTrain, so a module counts as loaded only once this whole block has run.
    m_pfnInit = m_lib.Function<PFN_Recognizer_Init>("Recognizer_Init");
    m_pfnSetSample = m_lib.Function<PFN_Recognizer_SetSample>("Recognizer_SetSample");
    m_pfnParaSet = m_lib.Function<PFN_Recognizer_ParaSet>("Recognizer_ParaSet");
    m_pfnRecognize = m_lib.Function<PFN_Recognizer_Recognize>("Recognizer_Recognize");
    m_pfnTrain = m_lib.Function<PFN_Recognizer_Train>("Recognizer_Train");
    return status;
}

void CRecognizerModule::Unload()
{
    m_pfnInit = nullptr;
    m_pfnSetSample = nullptr;
    m_pfnParaSet = nullptr;
    m_pfnRecognize = nullptr;
    m_pfnTrain = nullptr;
    m_bInitDone = false;
    m_lib.Unload();
}

void CRecognizerModule::InitOnce()
{
    if (m_bInitDone) return;
    m_pfnInit();
    m_bInitDone = true;
}
