// A loaded recognition module with its six entry points. A module is used only
// when it exports all six; otherwise nothing stays loaded.
#pragma once

#include "app/registry/moduleexports.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

#include <vector>

class CRecognizerModule {
public:
    // Unloads the current module first; on any failure no module is loaded.
    ModuleLoadStatus Load(const CString& dllName);
    // Forgets the entry points and the flags as well: a module loaded again
    // starts uninitialised.
    void Unload();
    bool IsLoaded() const { return m_pfnTrain != nullptr; }
    const CString& GetName() const { return m_lib.GetName(); }

    // Recognizer_Init, once per load, before the first training or recognition.
    void InitOnce();
    void SetSample(int** samples, int count, int rows, int cols) { m_pfnSetSample(samples, count, rows, cols); }
    void Train() { m_pfnTrain(); }
    void Recognize(int** rows, int height, int width, std::vector<foundFace>* results)
    {
        m_pfnRecognize(rows, height, width, results);
    }
    void ParaSet() { m_pfnParaSet(); }

private:
    CModuleLibrary m_lib;
    PFN_Recognizer_Init m_pfnInit = nullptr;
    PFN_Recognizer_SetSample m_pfnSetSample = nullptr;
    PFN_Recognizer_ParaSet m_pfnParaSet = nullptr;
    PFN_Recognizer_Train m_pfnTrain = nullptr;
    PFN_Recognizer_Recognize m_pfnRecognize = nullptr;
    bool m_bInitDone = false;
};
