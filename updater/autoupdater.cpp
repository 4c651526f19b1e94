/*
 * Checks an update server and installs newer files. CheckAndUpdate needs an owner dialog and a
 * parsed public key, then makes a private temporary folder. ReadList downloads the list and its
 * signature, verifies the signature and checks that the list's size and digest match the signed
 * ones. QueueNewerFiles then compares each listed version with the module registry and queues the
 * newer files the signature covers. After the owner agrees, InstallOne downloads each queued file
 * with the signed size as its cap, checks it, replaces it in the program folder, and Record writes
 * its version to the registry. Every step reports through Fail, and the registry sets and
 * temporary folder are released on every return.
 */
#include "updater/autoupdater.h"

#include "updater/iniparser.h"
#include "updater/listedname.h"
#include "updater/privatefolder.h"

#include "app/registry/modulefile.h"
#include "app/registry/moduleregistry.h"
#include "app/registry/versioncompare.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/appdir.h"
#include "platform/net/httpfetch.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Addresses longer than this count as missing, as they never reach the server whole.
constexpr int kMaxUrl = 1024;
// Passed as the redirect limit of every fetch.
constexpr int kMaxRedirects = 5;
const char* const kListName = "autoupdate.txt";
const char* const kSignatureName = "autoupdate.txt.sig";

// Retries writes interrupted by a signal and continues after partial writes; a write of zero bytes
// counts as failure.
bool WriteAll(int fd, const std::uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Whole KiB for the progress bar, truncated and clamped to INT_MAX; for example 1536 bytes gives
// 1.
int KiB(std::int64_t bytes)
{
    const std::int64_t k = bytes / 1024;
    return k > INT_MAX ? INT_MAX : static_cast<int>(k);
}

// Name resolution and connection failures mean the server could not be reached at all.
bool IsUnreachable(const FetchResult& r)
{
    return r.error == FetchError::Resolve || r.error == FetchError::Connect;
}

}  // namespace

// digest covers every byte handed to the sink.
struct CAutoUpdater::Download {
    FetchResult result;
    Sha256Digest digest{};
    CString localName;
};

CAutoUpdater::CAutoUpdater() = default;

CAutoUpdater::~CAutoUpdater() = default;

// A malformed key leaves m_hasKey false, and CheckAndUpdate then refuses to run.
void CAutoUpdater::SetPublicKey(const CString& hex) { m_hasKey = ParsePublicKey(hex, m_key); }

// Returns its result so callers can write return Fail(...).
int CAutoUpdater::Fail(int result, const CString& reason)
{
    m_error = reason;
    return result;
}

int CAutoUpdater::CheckAndUpdate(const CString& base)
{
    // Clears the previous check's queue and error, so the engine can be reused.
    m_files.clear();
    m_error.Empty();
    if (!m_pOwner) return Fail(kUpdateListFailed, "the engine has no dialog to report to");
    if (!m_hasKey) return Fail(kUpdateListFailed, "no update key is set (PublicKey in updater.ini)");

    // Whatever happens below, the downloads and the registry connection go with the check.
    struct Release {
        CAutoUpdater& engine;
        // The record sets hold the raw database pointer, so they are reset before m_database; the
        // temporary folder goes last.
        ~Release()
        {
            engine.m_sysComSet.reset();
            engine.m_detectorSet.reset();
            engine.m_recognizerSet.reset();
            engine.m_database.reset();
            engine.m_temp.reset();
        }
    } release{*this};
    m_temp = std::make_unique<CPrivateFolder>();
    CString error;
    if (!m_temp->Create(error)) return Fail(kUpdateListFailed, error);

    UpdateSignature signature;
    CString listPath;
    // A nonzero result ends the check with that code; 0 means go on.
    if (const int result = ReadList(base, signature, listPath)) return result;
    if (const int result = QueueNewerFiles(listPath, signature)) return result;
    if (Cancelled()) return kUpdateCancelled;
    // A false answer counts as a cancel when the cancel flag is set, otherwise as a refusal.
    if (!m_pOwner->AskToUpdate()) return Cancelled() ? kUpdateCancelled : Fail(kUpdateNotDone, "the user declined");
    // Files install in list order and the first failure stops; files installed before it stay
    // installed and recorded.
    for (size_t i = 0; i < m_files.size(); ++i)
        if (const int result = InstallOne(base, m_files[i], static_cast<int>(i))) return result;
    return kUpdateDone;
}

bool CAutoUpdater::Fetch(const CString& url, const CString& localName, std::int64_t cap, bool showProgress,
                        Download& download)
{
    download.localName = localName;
    const int fd = m_temp->CreateFile(localName);
    if (fd < 0) {
        download.result.error = FetchError::Sink;
        download.result.reason = "cannot create " + m_temp->PathOf(localName) + ": " + strerror(errno);
        return false;
    }
    CSha256 hash;
    FetchRequest request;
    request.url = url;
    request.userAgent = "AutoUpdateAgent";
    // The cap is the list or signature limit, or a file's signed size.
    request.limits.maxBytes = cap;
    request.limits.connectTimeout = m_limits.connectTimeout;
    request.limits.stallTimeout = m_limits.stallTimeout;
    request.limits.minBytesPerSecond = m_limits.minBytesPerSecond;
    request.limits.rateWindow = m_limits.rateWindow;
    request.limits.maxRedirects = kMaxRedirects;
    request.abort = m_cancel;
    // Every chunk is hashed before it is written, so the digest covers exactly what the server
    // sent.
    request.sink = [&](const std::uint8_t* data, size_t size) {
        hash.Add(data, size);
        return WriteAll(fd, data, size);
    };
    if (showProgress) {
        request.progress = [this](std::int64_t received, std::int64_t total) {
            // A negative total means the length is unknown; it is shown as 0.
            const std::int64_t known = total < 0 ? 0 : total;
            CString text;
            text.Format("文件已经下载 %.2f/%.2fK", received / 1024.0, known / 1024.0);
            m_pOwner->SetProgress(KiB(known), KiB(received), text);
        };
    }
    download.result = HttpFetch(request);
    // The descriptor is closed on every path; a failed close turns a successful fetch into a sink
    // error, as the data may not be on disk.
    const bool closed = close(fd) == 0;
    download.digest = hash.Finish();
    if (download.result.Ok() && !closed) {
        download.result.error = FetchError::Sink;
        download.result.reason = "cannot write " + m_temp->PathOf(localName);
    }
    return download.result.Ok();
}

int CAutoUpdater::ReadList(const CString& base, UpdateSignature& signature, CString& listPath)
{
    // The list name is appended directly to base, so base must end with its separator.
    const CString listUrl = base + kListName;
    if (listUrl.GetLength() > kMaxUrl) return Fail(kUpdateMissing, "the address of the list is too long");
    Download list;
    if (!Fetch(listUrl, "list", m_limits.maxListBytes, true, list)) {
        // Cancel is checked first, then unreachable, then 404; any other failure means the list
        // failed.
        if (list.result.error == FetchError::Aborted) return kUpdateCancelled;
        if (IsUnreachable(list.result)) return Fail(kUpdateNoConnection, list.result.reason);
        if (list.result.status == 404) return Fail(kUpdateMissing, listUrl + ": " + list.result.reason);
        return Fail(kUpdateListFailed, listUrl + ": " + list.result.reason);
    }
    // The list must come with an announced length.
    if (list.result.announced < 0) return Fail(kUpdateListFailed, listUrl + ": the server announced no length");

    Download sig;
    if (!Fetch(base + kSignatureName, "signature", m_limits.maxSignatureBytes, false, sig)) {
        if (sig.result.error == FetchError::Aborted) return kUpdateCancelled;
        return Fail(kUpdateListFailed, base + kSignatureName + ": " + sig.result.reason);
    }
    // The signature is read back from the temporary file it was just written to.
    std::ifstream in(m_temp->PathOf("signature").str(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CString error;
    if (!VerifyUpdateSignature(text, m_key, signature, error)) return Fail(kUpdateListFailed, error);
    // Both size and digest must match, so a list changed after signing is rejected even when the
    // signature itself verifies.
    if (list.result.received != signature.list.size || list.digest != signature.list.digest)
        return Fail(kUpdateListFailed, "the list differs from the one that was signed");
    // Parsing reads this downloaded copy, the bytes that were just verified.
    listPath = m_temp->PathOf("list");
    return 0;
}

bool CAutoUpdater::OpenRegistry()
{
    const CString path = ModuleRegistryPath();
    struct stat st;
    // stat first, so a missing registry fails here with errno's reason before Open is called.
    if (stat(path, &st) != 0) {
        m_error = path + ": the module registry cannot be opened: " + strerror(errno);
        return false;
    }
    m_database = std::make_unique<CDatabase>();
    if (!m_database->Open(path, ModuleRegistrySchema())) {
        m_error = m_database->GetLastError();
        return false;
    }
    // All three sets share the one connection.
    m_sysComSet = std::make_unique<CSysComSet>(m_database.get());
    m_detectorSet = std::make_unique<CDetectorSet>(m_database.get());
    m_recognizerSet = std::make_unique<CRecognizerSet>(m_database.get());
    return true;
}

// Positions the table of the file's type on the row of its name (letter case ignored).
int CAutoUpdater::FindRow(const UpdateFileInfo& file, bool& found, CString& rowName, CString& rowVersion)
{
    CRegistrySet* set;
    // Type 0 is looked up by component in the system component table, 1 in the detector table and
    // 2 in the recognizer table, by module file name.
    if (file.moduletype == 0) {
        m_sysComSet->FilterByComponent(file.filename);
        set = m_sysComSet.get();
    } else {
        CModuleSet* modules = file.moduletype == 1 ? static_cast<CModuleSet*>(m_detectorSet.get()) : m_recognizerSet.get();
        modules->FilterByDllName(file.filename);
        set = modules;
    }
    if (!set->Open()) return Fail(kUpdateDatabaseError, set->GetLastError());
    // Only the first matching row is used.
    found = !set->IsEOF();
    if (!found) return 0;
    if (file.moduletype == 0) {
        rowName = m_sysComSet->m_component;
        rowVersion = m_sysComSet->m_version;
    } else {
        const CModuleSet* modules = static_cast<const CModuleSet*>(set);
        rowName = modules->m_dllname;
        rowVersion = modules->m_version;
    }
    return 0;
}

int CAutoUpdater::QueueNewerFiles(const CString& listPath, const UpdateSignature& signature)
{
    CIniParser parser(listPath);
    if (!parser.Load()) return Fail(kUpdateListFailed, "the list cannot be read");
    const int filecount = parser.GetValueInt("Main", "filecount");
    // A missing, zero or negative count means there is nothing to update, before the registry is
    // touched.
    if (filecount < 1) return Fail(kUpdateUpToDate, "the list names no file");
    if (!OpenRegistry()) return kUpdateDatabaseError;

    const CString programDir = GetAppDir();
    for (int i = 1; i <= filecount; ++i) {
        if (Cancelled()) return kUpdateCancelled;
        CString section;
        section.Format("File%d", i);
        // Stops at the first gap, so a huge filecount costs nothing.
        if (parser.FindKey(section) < 0) return Fail(kUpdateFileFailed, "the list has no section " + section);
        UpdateFileInfo file;
        file.filename = parser.GetValue(section, "filename");
        file.version = parser.GetValue(section, "version");
        file.savedpath = parser.GetValue(section, "savedpath");
        file.moduletype = parser.GetValueInt(section, "moduletype");
        // Checked before FindRow, which relies on the type being 0, 1 or 2.
        if (file.moduletype < 0 || file.moduletype > 2)
            return Fail(kUpdateFileFailed, section + " has an unknown module type");
        if (const CString reason = CheckListedName(file.filename, file.moduletype); !reason.IsEmpty())
            return Fail(kUpdateFileFailed, section + " '" + file.filename + "': " + reason);

        bool found = false;
        CString rowName, rowVersion;
        if (const int result = FindRow(file, found, rowName, rowVersion)) return result;
        // The registered name is preferred, so the file on disk that the registry points to is the
        // one replaced.
        file.installName = found ? rowName : file.filename;
        // The registered name comes from the database and not the signed list, so it passes the
        // same checks.
        if (const CString reason = CheckListedName(file.installName, file.moduletype); !reason.IsEmpty())
            return Fail(kUpdateFileFailed, "registered '" + file.installName + "': " + reason);
        if (const CString reason = CheckListedFolders(programDir, file.installName); !reason.IsEmpty())
            return Fail(kUpdateFileFailed, reason);
        if (file.moduletype != 0) {
            file.author = parser.GetValue(section, "author");
            file.modulename = parser.GetValue(section, "modulename");
        }

        // A malformed listed version is never newer, registered or not.
        const bool newer = found ? CompareVersion(file.version, rowVersion) == 1 : CompareVersion(file.version, "0") >= 0;
        if (!newer) continue;
        // Looked up by the listed name, as the signature was built from the list.
        const SignedFile* expected = signature.Find(file.filename);
        if (!expected) return Fail(kUpdateFileFailed, file.filename + " is not in the signature");
        // Refused before any download, against the size the signature states.
        if (expected->size > m_limits.maxFileBytes) return Fail(kUpdateFileFailed, file.filename + " is too large");
        file.expected = *expected;
        m_files.push_back(file);
    }
    if (m_files.empty()) return Fail(kUpdateUpToDate, "no listed file is newer");
    return 0;
}

int CAutoUpdater::InstallOne(const CString& base, const UpdateFileInfo& file, int index)
{
    m_pOwner->SetFileText("正在下载文件:" + file.filename);
    // The address is built from the listed name, which may differ from installName in letter case.
    const CString url = ListedNameUrl(base, file.filename);
    if (url.GetLength() > kMaxUrl) return Fail(kUpdateMissing, file.filename + ": the address is too long");

    CString localName;
    // file-1, file-2 and so on, by queue position, never clash with list or signature.
    localName.Format("file-%d", index + 1);
    Download download;
    if (!Fetch(url, localName, file.expected.size, true, download)) {
        // A partial download is removed before the error is reported.
        m_temp->Remove(localName);
        if (download.result.error == FetchError::Aborted) return kUpdateCancelled;
        // Unlike the list, an unreachable server here counts as missing.
        if (download.result.status == 404 || IsUnreachable(download.result))
            return Fail(kUpdateMissing, url + ": " + download.result.reason);
        return Fail(kUpdateFileFailed, url + ": " + download.result.reason);
    }
    // The file must announce its length, match the signed size exactly and hash to the signed
    // digest.
    if (download.result.announced < 0 || download.result.received != file.expected.size ||
        download.digest != file.expected.digest) {
        m_temp->Remove(localName);
        return Fail(kUpdateFileFailed, file.filename + ": the download differs from the signed file");
    }
    // Cancel is checked once more before the program folder is touched.
    if (Cancelled()) return kUpdateCancelled;

    const CString programDir = GetAppDir();
    // For example plugins/x.so gives slash 7, folder programDir/plugins and name x.so; without a
    // slash, -1 gives the program folder and the whole name.
    const int slash = file.installName.ReverseFind('/');
    const CString folder = slash < 0 ? programDir : programDir + "/" + file.installName.Left(slash);
    const CString name = file.installName.Mid(slash + 1);
    if (slash >= 0) mkdir(folder, 0755);  // one level, as the list may add a folder
    // Checked again now that the folder may have been created.
    if (const CString reason = CheckListedFolders(programDir, file.installName); !reason.IsEmpty()) {
        m_temp->Remove(localName);
        return Fail(kUpdateFileFailed, reason);
    }
    // A replaced file keeps its permissions; a new module must be loadable.
    struct stat st;
    // For example a new detector gets 0755 and a new system component 0644.
    const mode_t mode = stat(folder + "/" + name, &st) == 0 ? (st.st_mode & 0777) : file.moduletype ? 0755 : 0644;
    CString error;
    // m_beforeRename is passed through to ReplaceFile unchanged.
    const bool installed = ReplaceFile(m_temp->PathOf(localName), folder, name, mode, error, m_beforeRename);
    m_temp->Remove(localName);
    // The downloaded copy is already gone; a failed replacement leaves the update not done.
    if (!installed) return Fail(kUpdateNotDone, error);
    // The registry is written only after the file is in place.
    return Record(file);
}

int CAutoUpdater::Record(const UpdateFileInfo& file)
{
    if (file.moduletype == 0) {
        CSysComSet& set = *m_sysComSet;
        set.FilterByComponent(file.installName);
        if (!set.Open()) return Fail(kUpdateDatabaseError, set.GetLastError());
        // No row means a new component; only new rows get their name written, so an existing row
        // keeps its stored name.
        const bool adding = set.IsEOF();
        if (!(adding ? set.AddNew() : set.Edit())) return Fail(kUpdateDatabaseError, set.GetLastError());
        if (adding) set.m_component = file.installName;
        set.m_version = file.version;
        if (!set.Update()) return Fail(kUpdateDatabaseError, set.GetLastError());
        return 0;
    }
    CModuleSet& set = file.moduletype == 1 ? static_cast<CModuleSet&>(*m_detectorSet) : *m_recognizerSet;
    set.FilterByDllName(file.installName);
    ModuleInfo info;
    info.author = file.author;
    info.moduleName = file.modulename;
    info.dllName = file.installName;
    info.version = file.version;
    // The set is opened with the filter applied, then records the information built from the list
    // entry.
    if (!set.Open() || !set.Record(info)) return Fail(kUpdateDatabaseError, set.GetLastError());
    return 0;
}
