// One update test's world: a program directory with its registry inside a
// private root, an update folder served by a loopback HTTP server, the fixed
// test key, and a private temporary folder for the engine's downloads.
#pragma once

#include "updater/autoupdater.h"
#include "updater/updatesignature.h"

#include "tests/support/httptestserver.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct ListedFile {
    std::string filename;
    std::string version;
    int moduletype = 0;
    std::string content;      // published under filename in the update folder
    std::string author = "Orvane tests";
    std::string modulename = "test module";
};

// A list text of the given entries, in order.
std::string ListText(const std::vector<ListedFile>& files);

// Every file, folder and link under dir, by relative path, with its size and
// SHA-256 (a link's target for links), so a failure prints short.
std::map<std::string, std::string> Snapshot(const fs::path& dir);
std::string Fingerprint(const std::string& bytes);

std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::string& bytes);

// Records what the engine shows and answers its question.
class CRecordingOwner : public CUpdateOwner {
public:
    void SetFileText(const CString& text) override { fileTexts.push_back(text.str()); }
    void SetProgress(int range, int pos, const CString& text) override
    {
        lastRange = range;
        lastPos = pos;
        sizeTexts.push_back(text.str());
        if (onProgress) onProgress();
    }
    bool AskToUpdate() override
    {
        ++questions;
        return answer;
    }

    bool answer = true;
    int questions = 0;
    int lastRange = -1, lastPos = -1;
    std::vector<std::string> fileTexts, sizeTexts;
    std::function<void()> onProgress;
};

class CUpdateWorld {
public:
    CUpdateWorld();
    ~CUpdateWorld();
    CUpdateWorld(const CUpdateWorld&) = delete;
    CUpdateWorld& operator=(const CUpdateWorld&) = delete;

    // Writes the list and its files into the update folder and signs them.
    void Publish(const std::vector<ListedFile>& files);
    // Writes a list as given and signs it with the given files, unchecked
    // (for lists the signer would refuse). Names in signedOnly are signed as
    // holding "unsafe" without any file being written.
    void PublishUnchecked(const std::string& listText, const std::map<std::string, std::string>& files = {},
                          const std::vector<std::string>& signedOnly = {});

    // Runs one check with the test key and short transfer limits.
    int Run(CRecordingOwner& owner, const std::atomic<bool>* cancel = nullptr);
    int Run() { CRecordingOwner owner; return Run(owner); }

    std::string Base() const { return server.Url("/update/"); }
    std::string Path(const std::string& name) const { return "/update/" + name; }
    // Targets the server was asked for, in order.
    std::vector<std::string> Requested() const;

    // Registry rows: (name, version) of a table.
    void AddRow(int moduletype, const std::string& name, const std::string& version);
    std::vector<std::pair<std::string, std::string>> Rows(int moduletype) const;

    fs::path root;        // parent of the program directory; nothing else lives here
    fs::path programDir;  // root/prog
    fs::path updateDir;   // the served folder, outside root
    fs::path tempDir;     // TMPDIR of the engine, outside root
    CHttpTestServer server;
    UpdatePublicKey publicKey;
    UpdateSecretKey secretKey;
    CString publicKeyHex;
    CString lastError;    // of the last Run

private:
    fs::path m_outside;   // holds updateDir and tempDir
};

// The fixed key pair of the tests.
void TestKeyPair(UpdatePublicKey& publicKey, UpdateSecretKey& secretKey);
