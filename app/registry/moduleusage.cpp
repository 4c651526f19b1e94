/*
 * Counts uses per module file name under one mutex. A name is erased when its count reaches zero,
 * so being in the map means in use, and ending an unknown name does nothing.
 */
#include "app/registry/moduleusage.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<CString, int> g_uses;
}  // namespace

void BeginModuleUse(const CString& dllName)
{
    std::lock_guard lock(g_mutex);
    ++g_uses[dllName];
}

void EndModuleUse(const CString& dllName)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_uses.find(dllName);
    if (it != g_uses.end() && --it->second <= 0) g_uses.erase(it);
}

bool IsModuleInUse(const CString& dllName)
{
    std::lock_guard lock(g_mutex);
    return g_uses.count(dllName) != 0;
}
