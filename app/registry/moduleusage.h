// Work running on each loaded module file. Documents that chose the same file
// share one loaded module, and a module serves one piece of work at a time, so
// every document asks here before it starts work on its module.
#pragma once

#include "platform/base/cstring.h"

void BeginModuleUse(const CString& dllName);
void EndModuleUse(const CString& dllName);
bool IsModuleInUse(const CString& dllName);

// One piece of work on a module, for as long as the object lives: a job
// captures it, so the use ends with the job however the job's owner fares.
class CModuleUse {
public:
    explicit CModuleUse(CString dllName) : m_dllName(std::move(dllName)) { BeginModuleUse(m_dllName); }
    CModuleUse(CModuleUse&& other) noexcept : m_dllName(std::move(other.m_dllName)) { other.m_dllName.Empty(); }
    CModuleUse& operator=(CModuleUse&&) = delete;
    ~CModuleUse()
    {
        if (!m_dllName.IsEmpty()) EndModuleUse(m_dllName);
    }

private:
    CString m_dllName;
};
