/*
 * Builds and tears down the test world: one temporary root holds the program folder and its
 * registry, another holds the served update folder and the engine's TMPDIR. Publish writes a list
 * and its files and signs them with the signer, while PublishUnchecked builds the signature by
 * hand. Run drives one engine check with short limits. AddRow and Rows go through the registry
 * record sets. The constructor sets the process-wide TMPDIR and app directory and the destructor
 * clears them, so a second live world would override the first's settings.
 */
#include "tests/updater/updateworld.h"

#include "tools/update-signer/foldersigner.h"

#include "app/registry/moduleregistry.h"
#include "app/registry/moduleset.h"
#include "app/registry/syscomset.h"
#include "platform/base/appdir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Writes a Main section with the count, then sections numbered from 1, each with an empty
// savedpath. Only entries with a non-zero moduletype also get author and modulename. Two files
// give filecount=2, [File1] and [File2].
std::string ListText(const std::vector<ListedFile>& files)
{
    std::ostringstream text;
    text << "[Main]\nfilecount=" << files.size() << "\n";
    for (size_t i = 0; i < files.size(); ++i) {
        const ListedFile& f = files[i];
        text << "[File" << i + 1 << "]\nfilename=" << f.filename << "\nversion=" << f.version
             << "\nmoduletype=" << f.moduletype << "\nsavedpath=\n";
        if (f.moduletype) text << "author=" << f.author << "\nmodulename=" << f.modulename << "\n";
    }
    return text.str();
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Creates the parent folders first, so nested names such as data/extra.dat can be written
// directly; any existing content is truncated.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A 3-byte input gives "3 bytes " followed by the 64 hex digits of its SHA-256.
std::string Fingerprint(const std::string& bytes)
{
    const Sha256Digest digest = Sha256(bytes);
    return std::to_string(bytes.size()) + " bytes " + KeyToHex(digest.data(), digest.size()).str();
}

// Links are checked first and recorded by target. Folders get a trailing slash and an empty value,
// which keeps them apart from files.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), dir).string();
        if (it->is_symlink()) files[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) files[name] = Fingerprint(ReadBytes(it->path()));
        else files[name + "/"] = "";
    }
    return files;
}

// The seed bytes run 1, 8, 15, ... up to 218 (i*7+1), so every world derives the same key pair.
void TestKeyPair(UpdatePublicKey& publicKey, UpdateSecretKey& secretKey)
{
    std::array<std::uint8_t, 32> seed;
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
    KeyPairFromSeed(seed, publicKey, secretKey);
}

namespace {
// mkdtemp rewrites the trailing XXXXXX in place, which is why it is given a writable copy of the
// path.
fs::path MakeTempDir(const char* pattern)
{
    std::string name = (fs::temp_directory_path() / pattern).string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    return name;
}
}  // namespace

CUpdateWorld::CUpdateWorld()
{
    root = MakeTempDir("orvane-update-root-XXXXXX");
    m_outside = MakeTempDir("orvane-update-server-XXXXXX");
    programDir = root / "prog";
    updateDir = m_outside / "update";
    tempDir = m_outside / "tmp";
    fs::create_directories(programDir);
    fs::create_directories(updateDir);
    fs::create_directories(tempDir);
    // Both roots were made before this line, and TMPDIR now points the engine's temporary files at
    // tempDir, outside programDir's snapshots.
    setenv("TMPDIR", tempDir.c_str(), 1);
    // The app directory has to be set before EnsureModuleRegistry, which places the registry under
    // programDir. On failure, construction throws with its message.
    SetAppDir(CString(programDir.string()));
    CString error;
    if (!EnsureModuleRegistry(&error)) throw std::runtime_error(error.str());
    server.ServeFolder("/update/", updateDir.string());
    TestKeyPair(publicKey, secretKey);
    publicKeyHex = KeyToHex(publicKey.data(), publicKey.size());
}

CUpdateWorld::~CUpdateWorld()
{
    SetAppDir("");
    unsetenv("TMPDIR");
    fs::remove_all(root);
    fs::remove_all(m_outside);
}

void CUpdateWorld::Publish(const std::vector<ListedFile>& files)
{
    WriteBytes(updateDir / "autoupdate.txt", ListText(files));
    for (const ListedFile& f : files) WriteBytes(updateDir / f.filename, f.content);
    CString error;
    ASSERT_TRUE(SignUpdateFolder(CString(updateDir.string()), secretKey, error)) << error.GetString();
}

void CUpdateWorld::PublishUnchecked(const std::string& listText, const std::map<std::string, std::string>& files,
                                    const std::vector<std::string>& signedOnly)
{
    // Each signature entry holds a name, size and SHA-256. signedOnly names carry the digest of
    // the literal "unsafe", with no file written for them.
    const auto describe = [](const std::string& name, const std::string& bytes) {
        SignedFile file;
        file.name = CString(name);
        file.size = static_cast<std::int64_t>(bytes.size());
        file.digest = Sha256(bytes);
        return file;
    };
    WriteBytes(updateDir / "autoupdate.txt", listText);
    UpdateSignature signature;
    signature.list = describe("autoupdate.txt", listText);
    for (const auto& [name, bytes] : files) {
        WriteBytes(updateDir / name, bytes);
        signature.files.push_back(describe(name, bytes));
    }
    for (const std::string& name : signedOnly) signature.files.push_back(describe(name, "unsafe"));
    WriteBytes(updateDir / "autoupdate.txt.sig", SignUpdate(signature, secretKey));
}

// Every call uses a fresh engine with the world's key, the recording owner and the optional cancel
// flag. The engine's error text is stored in lastError whatever the result.
int CUpdateWorld::Run(CRecordingOwner& owner, const std::atomic<bool>* cancel)
{
    CAutoUpdater engine;
    engine.SetOwner(&owner);
    engine.SetPublicKey(publicKeyHex);
    engine.SetCancelFlag(cancel);
    UpdateLimits limits;
    limits.connectTimeout = 2000ms;
    limits.stallTimeout = 3000ms;  // short, yet long for a loaded test machine
    limits.minBytesPerSecond = 100;
    limits.rateWindow = 4000ms;  // longer than the stall limit, so silence stays a stall
    engine.SetLimits(limits);
    const int result = engine.CheckAndUpdate(CString(Base()));
    lastError = engine.GetErrorText();
    return result;
}

std::vector<std::string> CUpdateWorld::Requested() const
{
    std::vector<std::string> targets;
    for (const HttpTestRequest& r : server.Requests()) targets.push_back(r.target);
    return targets;
}

// Type 0 rows go to the system component table with only a name and version. Type 1 goes to the
// detector table and any other type to the recognizer table, both with fixed author and module
// names.
void CUpdateWorld::AddRow(int moduletype, const std::string& name, const std::string& version)
{
    if (moduletype == 0) {
        CSysComSet set;
        ASSERT_TRUE(set.Open() && set.AddNew()) << set.GetLastError().GetString();
        set.m_component = CString(name);
        set.m_version = CString(version);
        ASSERT_TRUE(set.Update()) << set.GetLastError().GetString();
        return;
    }
    CModuleSet set(moduletype == 1 ? ModuleKind::Detector : ModuleKind::Recognizer);
    ASSERT_TRUE(set.Open() && set.AddNew()) << set.GetLastError().GetString();
    set.m_author = "earlier author";
    set.m_dllname = CString(name);
    set.m_modulename = "earlier module";
    set.m_version = CString(version);
    ASSERT_TRUE(set.Update()) << set.GetLastError().GetString();
}

// Reads the same tables that AddRow selects, in record-set order, pairing the component or dll
// name with its version.
std::vector<std::pair<std::string, std::string>> CUpdateWorld::Rows(int moduletype) const
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (moduletype == 0) {
        CSysComSet set;
        EXPECT_TRUE(set.Open()) << set.GetLastError().GetString();
        for (; !set.IsEOF(); set.MoveNext()) rows.emplace_back(set.m_component.str(), set.m_version.str());
        return rows;
    }
    CModuleSet set(moduletype == 1 ? ModuleKind::Detector : ModuleKind::Recognizer);
    EXPECT_TRUE(set.Open()) << set.GetLastError().GetString();
    for (; !set.IsEOF(); set.MoveNext()) rows.emplace_back(set.m_dllname.str(), set.m_version.str());
    return rows;
}
