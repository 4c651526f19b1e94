#include "app/registry/moduleregistry.h"

#include "platform/base/appdir.h"
#include "app/registry/moduleexports.h"
#include "app/registry/moduleset.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The modules the program ships with, registered when the registry is made.
struct ShippedModule {
    ModuleKind kind;
    const char* dllName;
};
constexpr ShippedModule kShippedModules[] = {
    {ModuleKind::Detector, "vek_facedector.so"},
    {ModuleKind::Recognizer, "tumbrin.so"},
};

bool Fail(CString* error, const CString& what)
{
    if (error) *error = what + ": " + strerror(errno);
    return false;
}

// A shipped module is registered only when it is present, complete and reports
// the name it ships under; anything else is left for the user to install.
void RegisterShippedModule(CDatabase& db, const ShippedModule& shipped)
{
    CModuleLibrary module;
    if (!module.Load(GetAppDir(), shipped.dllName) || FindMissingExport(module, shipped.kind)) return;
    ModuleInfo info;
    ReadModuleInfo(module, shipped.kind, info);
    if (info.dllName != shipped.dllName) return;
    CModuleSet set(shipped.kind, &db);
    set.FilterByDllName(info.dllName);
    if (set.Open()) set.Record(info);
}

}  // namespace

CString ModuleRegistryPath() { return GetAppDir() + "/data/module.dat"; }

std::vector<CString> ModuleRegistrySchema()
{
    return {
        "CREATE TABLE IF NOT EXISTS detector (author TEXT, dllname TEXT, modulename TEXT, version TEXT)",
        "CREATE TABLE IF NOT EXISTS recognizer (author TEXT, dllname TEXT, modulename TEXT, version TEXT)",
        "CREATE TABLE IF NOT EXISTS system (component TEXT, version TEXT)",
    };
}

CString NoCaseMatch(const char* column) { return CString(column) + " = ? COLLATE UNICODE_NOCASE"; }

bool EnsureModuleRegistry(CString* error)
{
    const CString path = ModuleRegistryPath();
    struct stat st;
    if (stat(path, &st) == 0) return true;

    const CString dataDir = GetAppDir() + "/data";
    if (mkdir(dataDir, 0755) != 0 && errno != EEXIST) return Fail(error, "cannot create " + dataDir);
    // Built under a temporary name and linked into place, so a registry that
    // exists is always complete, and one made meanwhile by another process wins.
    CString temp = dataDir + "/.module.dat.XXXXXX";
    std::string buffer = temp.str();
    const int fd = mkstemp(buffer.data());
    if (fd < 0) return Fail(error, "cannot create a file in " + dataDir);
    close(fd);
    temp = CString(buffer);
    {
        CDatabase db;
        if (!db.Open(temp, ModuleRegistrySchema())) {
            if (error) *error = db.GetLastError();
            unlink(temp);
            return false;
        }
        for (const ShippedModule& shipped : kShippedModules) RegisterShippedModule(db, shipped);
    }
    const bool linked = link(temp, path) == 0 || errno == EEXIST;
    const int linkErrno = errno;
    unlink(temp);
    errno = linkErrno;
    return linked || Fail(error, "cannot create " + path);
}

std::vector<ModuleMenuEntry> ReadModuleMenu(ModuleKind kind, CString* error)
{
    std::vector<ModuleMenuEntry> entries;
    CModuleSet set(kind);
    if (!set.Open()) {
        if (error) *error = set.GetLastError();
        return entries;
    }
    const unsigned firstId = GetModuleKindInfo(kind).firstCommandId;
    while (!set.IsEOF() && entries.size() < kMaxModuleMenuEntries) {
        entries.push_back({set.m_modulename, firstId + static_cast<unsigned>(entries.size()), set.m_dllname});
        if (!set.MoveNext()) {
            if (error) *error = set.GetLastError();
            break;
        }
    }
    return entries;
}
