/*
 * Builds the signature of an update folder: the list's exact bytes and every file it names are
 * described by size and SHA-256, then the result of SignUpdate is written to autoupdate.txt.sig
 * through a temporary file. The list is read as raw bytes before it is parsed, so the signed
 * digest covers exactly what a server will serve. Each listed name must pass the same
 * CheckListedName rule the updater applies, and a name that appears twice is signed once. Secret
 * key files hold one hex line, are created 0600 and never overwrite an existing file, and are read
 * back with trailing whitespace trimmed.
 */
#include "tools/update-signer/foldersigner.h"

#include "updater/iniparser.h"
#include "updater/listedname.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

bool ReadAll(const CString& path, std::string& bytes, CString& error)
{
    // Binary mode keeps the bytes unchanged, so the digest matches the file on disk.
    std::ifstream in(path.str(), std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

SignedFile Describe(const CString& name, const std::string& bytes)
{
    SignedFile file;
    file.name = name;
    file.size = static_cast<std::int64_t>(bytes.size());
    file.digest = Sha256(bytes);
    return file;
}

// Written beside the target and renamed over it, so a server never offers half a file.
bool WriteFileAtomically(const CString& path, const std::string& text, mode_t mode, bool replace, CString& error)
{
    const CString temp = path + ".new";
    // O_EXCL makes the call fail when a stale .new file is left over, rather than writing into it.
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + strerror(errno);
        return false;
    }
    // A short write counts as failure; fsync puts the data on disk before the rename or link makes
    // it visible.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    // rename replaces the target; link fails when the target already exists, which keeps an
    // existing file untouched.
    const bool placed = written && closed && (replace ? rename(temp, path) == 0 : link(temp, path) == 0);
    if (!placed) error = "cannot write " + path + ": " + strerror(errno);
    // After a successful link the temporary name is no longer needed; after any failure it is
    // removed too.
    if (!placed || !replace) unlink(temp);
    return placed;
}

}  // namespace

bool SignUpdateFolder(const CString& folder, const UpdateSecretKey& key, CString& error)
{
    const CString listPath = folder + "/autoupdate.txt";
    UpdateSignature signature;
    std::string bytes;
    if (!ReadAll(listPath, bytes, error)) return false;
    signature.list = Describe("autoupdate.txt", bytes);

    CIniParser list(listPath);
    if (!list.Load()) {
        error = "cannot read " + listPath;
        return false;
    }
    // With a count of zero or less the loop is skipped and the signature describes only the list.
    const int count = list.GetValueInt("Main", "filecount");
    for (int i = 1; i <= count; ++i) {
        CString section;
        section.Format("File%d", i);
        // A missing FileN section fails the whole signing, just as the updater refuses a list with
        // a gap.
        if (list.FindKey(section) < 0) {
            error = "the list has no section " + section;
            return false;
        }
        const CString name = list.GetValue(section, "filename");
        if (const CString reason = CheckListedName(name, list.GetValueInt(section, "moduletype")); !reason.IsEmpty()) {
            error = section + " '" + name + "': " + reason;
            return false;
        }
        // A name already described is skipped, so a duplicate entry is neither read nor signed
        // twice.
        if (signature.Find(name)) continue;
        if (!ReadAll(folder + "/" + name, bytes, error)) return false;
        signature.files.push_back(Describe(name, bytes));
    }
    return WriteFileAtomically(folder + "/autoupdate.txt.sig", SignUpdate(signature, key), 0644, true, error);
}

bool WriteSecretKeyFile(const CString& path, const UpdateSecretKey& key, CString& error)
{
    // Never over an existing key: losing it would orphan every installed updater.
    return WriteFileAtomically(path, KeyToHex(key.data(), key.size()).str() + "\n", 0600, false, error);
}

bool ReadSecretKeyFile(const CString& path, UpdateSecretKey& key, CString& error)
{
    std::string text;
    if (!ReadAll(path, text, error)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (!ParseHexKey(CString(text), key.data(), key.size())) {
        error = path + " holds no secret key";
        return false;
    }
    return true;
}

UpdatePublicKey PublicKeyOf(const UpdateSecretKey& key)
{
    // An Ed25519 secret key carries its public key in its second half.
    UpdatePublicKey publicKey;
    std::memcpy(publicKey.data(), key.data() + 32, publicKey.size());
    return publicKey;
}
