// CAutoUpdater: one whole update. It fetches the update list and its signature
// from the base address, compares every listed file with the module registry,
// asks, then downloads, verifies, installs and records each newer file.
// It runs on a worker thread and reaches the dialog only through its owner.
#pragma once

#include "updater/updatesignature.h"

#include "app/registry/moduleset.h"
#include "app/registry/syscomset.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Results of CheckAndUpdate; the dialog turns each into its message.
enum : int {
    kUpdateDone = 0,        // every newer file installed and recorded
    kUpdateNoConnection = 1,// the update server cannot be reached
    kUpdateMissing = 2,     // the list or a newer file is not on the server
    kUpdateListFailed = 3,  // no owner or key; the list or its signature failed
    kUpdateFileFailed = 4,  // a bad list entry, or a file failed to download or verify
    kUpdateUpToDate = 6,    // nothing listed, or nothing newer
    kUpdateNotDone = 7,     // declined, or a file could not be put in place
    kUpdateDatabaseError = 100,  // the registry failed; GetErrorText says how
    kUpdateCancelled = 101,      // the cancel flag was raised
};

// What the engine asks of the dialog. Called on the engine's thread.
class CUpdateOwner {
public:
    virtual ~CUpdateOwner() = default;
    // The file label ("正在下载文件:" and the name).
    virtual void SetFileText(const CString& text) = 0;
    // The bar's range and position in whole KiB, and the size label.
    virtual void SetProgress(int rangeKiB, int posKiB, const CString& sizeText) = 0;
    // The Yes/No question before any file is fetched; true for Yes.
    virtual bool AskToUpdate() = 0;
};

struct UpdateFileInfo {
    CString filename;    // as the list names it: the address on the server
    CString modulename;
    CString author;
    CString version;
    int moduletype = 0;  // 0 system component, 1 detection module, 2 recognition module
    CString savedpath;   // carried along, unused
    CString installName; // the registry row's spelling when one matched, else filename
    SignedFile expected; // size and digest from the signature
};

struct UpdateLimits {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds stallTimeout{60000};
    // The rate floor of every fetch (see FetchLimits); the window is twice the
    // stall limit, so silence is reported as a stall.
    std::int64_t minBytesPerSecond = 1024;
    std::chrono::milliseconds rateWindow{120000};
    std::int64_t maxListBytes = 1 << 20;
    std::int64_t maxSignatureBytes = 256 << 10;
    std::int64_t maxFileBytes = std::int64_t(512) << 20;
};

class CAutoUpdater {
public:
    CAutoUpdater();
    virtual ~CAutoUpdater();
    CAutoUpdater(const CAutoUpdater&) = delete;
    CAutoUpdater& operator=(const CAutoUpdater&) = delete;

    void SetOwner(CUpdateOwner* owner) { m_pOwner = owner; }
    // Hexadecimal Ed25519 public key; a check without a valid one fails.
    void SetPublicKey(const CString& hex);
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    void SetLimits(const UpdateLimits& limits) { m_limits = limits; }
    // For tests: runs when a file is ready in its target's folder, before the rename.
    void SetBeforeRenameHook(std::function<void()> hook) { m_beforeRename = std::move(hook); }

    int CheckAndUpdate(const CString& base);

    // The reason of the last failure, for the database error message and logs.
    const CString& GetErrorText() const { return m_error; }
    const std::vector<UpdateFileInfo>& GetFiles() const { return m_files; }

private:
    struct Download;
    // Downloads url into the private folder as localName; false with the reason in download.result.
    bool Fetch(const CString& url, const CString& localName, std::int64_t cap, bool showProgress, Download& download);
    int ReadList(const CString& base, UpdateSignature& signature, CString& listPath);
    int QueueNewerFiles(const CString& listPath, const UpdateSignature& signature);
    int FindRow(const UpdateFileInfo& file, bool& found, CString& rowName, CString& rowVersion);
    int InstallOne(const CString& base, const UpdateFileInfo& file, int index);
    int Record(const UpdateFileInfo& file);
    bool OpenRegistry();
    bool Cancelled() const { return m_cancel && m_cancel->load(); }
    int Fail(int result, const CString& reason);

    CUpdateOwner* m_pOwner = nullptr;
    std::vector<UpdateFileInfo> m_files;
    std::unique_ptr<CDatabase> m_database;
    std::unique_ptr<CSysComSet> m_sysComSet;
    std::unique_ptr<CDetectorSet> m_detectorSet;
    std::unique_ptr<CRecognizerSet> m_recognizerSet;
    std::unique_ptr<class CPrivateFolder> m_temp;
    UpdatePublicKey m_key{};
    bool m_hasKey = false;
    const std::atomic<bool>* m_cancel = nullptr;
    UpdateLimits m_limits;
    std::function<void()> m_beforeRename;
    CString m_error;
};
