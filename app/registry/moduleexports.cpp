/*
 * Checks a loaded module against its kind's export list and reads its version strings.
 * LoadRegisteredModule combines both for a registered file in the program directory.
 */
#include "app/registry/moduleexports.h"

#include "platform/base/appdir.h"

const char* FindMissingExport(const CModuleLibrary& module, ModuleKind kind)
{
    const ModuleKindInfo& k = GetModuleKindInfo(kind);
    if (!module.Symbol(k.versionExport)) return k.versionExport;
    for (const char* name : k.otherExports)
        if (!module.Symbol(name)) return name;
    return nullptr;
}

bool ReadModuleInfo(const CModuleLibrary& module, ModuleKind kind, ModuleInfo& info)
{
    // Both kinds' version exports take the first of the five strings.
    const auto version = module.Function<PFN_Detector_Version>(GetModuleKindInfo(kind).versionExport);
    // info is cleared before the check, so on false it holds only empty strings.
    info = ModuleInfo();
    if (!version) return false;
    version(&info.author);
    return true;
}

ModuleLoadStatus LoadRegisteredModule(CModuleLibrary& module, ModuleKind kind, const CString& dllName)
{
    if (!module.Load(GetAppDir(), dllName)) return ModuleLoadStatus::LoadFailed;
    if (FindMissingExport(module, kind)) {
        module.Unload();
        return ModuleLoadStatus::MissingExport;
    }
    ModuleInfo info;
    // This is called only because the module expects a version call after loading; the strings are
    // discarded.
    ReadModuleInfo(module, kind, info);
    return ModuleLoadStatus::Loaded;
}
