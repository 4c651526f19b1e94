/*
 * Checks plug-in file names and opens modules with dlopen; a CModuleLibrary holds one handle at a
 * time with its name and last error, and Load unloads first, so a refused or failed load leaves
 * nothing open.
 */
#include "platform/base/moduleloader.h"

#include <dlfcn.h>

namespace {
// The program's own shared libraries and programs live in the same folder; a
// module installed under one of their names would replace them.
bool IsProgramOwnFile(const CString& name)
{
    CString lower(name);
    lower.MakeLower();
    // Compares a lowered copy, so the own names are refused in any letter case; the library name
    // need only begin the file name.
    return lower.Find("liborvane") == 0 || lower == "orvane" || lower == "updater";
}
}  // namespace

bool IsValidModuleName(const CString& name)
{
    if (name.GetLength() <= 3 || name.GetLength() > 255) return false;
    if (name.Find('/') >= 0 || name.Find('\\') >= 0 || name.Find('\0') >= 0) return false;
    if (name[0] == '.') return false;
    if (name.Right(3) != ".so") return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (static_cast<unsigned char>(name[i]) < 0x20) return false;
    }
    return !IsProgramOwnFile(name);
}

bool CModuleLibrary::Load(const CString& dir, const CString& name)
{
    Unload();
    if (!IsValidModuleName(name)) {
        m_error.Format("'%s' is not a valid module file name", name.GetString());
        return false;
    }
    const CString path = dir + "/" + name;
    // RTLD_NOW resolves every undefined symbol here, so a module lacking one fails to load instead
    // of failing at its first call.
    m_handle = dlopen(path.GetString(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error.Format("cannot load %s: %s", path.GetString(), why ? why : "unknown error");
        return false;
    }
    m_name = name;
    m_error.Empty();
    return true;
}

void CModuleLibrary::Unload()
{
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
    m_name.Empty();
}

void* CModuleLibrary::Symbol(const char* symbol) const
{
    return m_handle ? dlsym(m_handle, symbol) : nullptr;
}
