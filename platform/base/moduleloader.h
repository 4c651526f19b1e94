// Loading of plug-in modules from the program directory.
#pragma once

#include "platform/base/cstring.h"

// True for a bare file name ending in ".so" that is not one of the program's
// own files; the only names under which modules are installed and loaded.
bool IsValidModuleName(const CString& name);

class CModuleLibrary {
public:
    CModuleLibrary() = default;
    ~CModuleLibrary() { Unload(); }
    CModuleLibrary(const CModuleLibrary&) = delete;
    CModuleLibrary& operator=(const CModuleLibrary&) = delete;

    // Loads dir/name; refuses names IsValidModuleName rejects. Unloads first.
    bool Load(const CString& dir, const CString& name);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    const CString& GetName() const { return m_name; }
    const CString& GetLastError() const { return m_error; }

    // Null when the module does not export the symbol.
    void* Symbol(const char* symbol) const;
    template <typename Fn>
    Fn Function(const char* symbol) const { return reinterpret_cast<Fn>(Symbol(symbol)); }

private:
    void* m_handle = nullptr;
    CString m_name;
    CString m_error;
};
