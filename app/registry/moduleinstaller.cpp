/*
 * Installs a chosen module in a fixed order. It loads the file from where it lies, then checks its
 * version, exports and reported name, and looks up its row by name in the registry. After that it
 * unloads the file, lets the caller release its own copy, replaces the file in the program
 * directory and writes the row. InstallMessage turns each outcome into the user's text.
 */
#include "app/registry/moduleinstaller.h"

#include "platform/base/appdir.h"
#include "app/registry/moduleexports.h"
#include "app/registry/modulefile.h"
#include "app/registry/moduleset.h"
#include "app/registry/versioncompare.h"

namespace {

InstallOutcome Outcome(InstallResult result, const ModuleInfo& info = {}, const CString& detail = {})
{
    return {result, info, detail};
}

}  // namespace

InstallOutcome InstallModule(ModuleKind kind, const CString& chosenPath, const std::function<void()>& releaseLoaded)
{
    const int slash = chosenPath.ReverseFind('/');
    // Example: "/x.so" gives dir "/", "x.so" gives dir ".", and Mid(slash + 1) is then the bare
    // name in each case.
    const CString dir = slash < 0 ? CString(".") : slash == 0 ? CString("/") : chosenPath.Left(slash);
    CModuleLibrary module;
    if (!module.Load(dir, chosenPath.Mid(slash + 1)))
        return Outcome(InstallResult::LoadFailed, {}, module.GetLastError());

    ModuleInfo info;
    if (!ReadModuleInfo(module, kind, info)) return Outcome(InstallResult::NoVersionExport);
    // A malformed version could never be compared with a later one.
    if (!IsValidVersion(info.version)) return Outcome(InstallResult::NoVersionExport, info);
    if (FindMissingExport(module, kind)) return Outcome(InstallResult::MissingExport, info);
    if (!IsValidModuleName(info.dllName)) return Outcome(InstallResult::InvalidName, info);

    CModuleSet set(kind);
    set.FilterByDllName(info.dllName);
    if (!set.Open()) return Outcome(InstallResult::DatabaseError, info, set.GetLastError());
    // Any result but 1 stops here: equal, older, or a registered version that cannot be read
    // (-22). Offering "1.10" against a registered "1.2" compares 10 with 2 and proceeds.
    if (!set.IsEOF() && CompareVersion(info.version, set.m_version) != 1)
        return Outcome(InstallResult::AlreadyRegistered, info);

    module.Unload();
    if (releaseLoaded) releaseLoaded();
    CString error;
    if (!ReplaceModuleFile(chosenPath, GetAppDir(), info.dllName, error))
        return Outcome(InstallResult::CopyFailed, info, error);
    if (!set.Record(info)) return Outcome(InstallResult::DatabaseError, info, set.GetLastError());
    return Outcome(InstallResult::Installed, info);
}

CString InstallMessage(const InstallOutcome& outcome)
{
    CString text;
    switch (outcome.result) {
    case InstallResult::Installed: return "注册完毕,请关闭程序,重新启动 !";
    case InstallResult::LoadFailed: return "打开链接库失败";
    case InstallResult::NoVersionExport: return "注册的模块版本错误!";
    case InstallResult::MissingExport: return "接口函数编写错误";
    case InstallResult::InvalidName:
        text.Format("模块的文件名\"%s\"不合法,不能注册!", outcome.info.dllName.GetString());
        return text;
    case InstallResult::AlreadyRegistered: return "该版本的文件已经存在,不需要重新注册!";
    case InstallResult::CopyFailed: return "注册失败,请关闭程序重试 !";
    // The database's reason is shown as it stands.
    case InstallResult::DatabaseError: return outcome.detail;
    }
    // Reached only for a value outside the enum, giving an empty text.
    return text;
}
