/*
 * Implements the update signature file on top of libsodium, which is initialised once,
 * thread-safely, before any hashing, key or signature work. SignUpdate writes a header line, one
 * "list" line and one "file" line per entry, then appends a detached Ed25519 signature over those
 * bytes. VerifyUpdateSignature splits off the last signature line, verifies the body before it,
 * and only then parses the body back into an UpdateSignature. ReadEntry and EntryLine are the
 * matching read and write sides of one entry line.
 */
#include "updater/updatesignature.h"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

// CSha256 keeps libsodium's hash state in its own 128-byte buffer, so the real state must fit.
static_assert(sizeof(crypto_hash_sha256_state) <= 128, "state buffer too small");
// The header's fixed key arrays assume these libsodium sizes.
static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_SECRETKEYBYTES == 64 && crypto_sign_SEEDBYTES == 32);

namespace {

// The exact first line of the signed body, newline included; verification compares it byte for
// byte.
const char* const kHeader = "orvane-update-signature 1\n";
const char* const kSignaturePrefix = "signature ";

void InitSodiumOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::abort();  // no usable random source: nothing can be trusted
    });
}

std::string Hex(const std::uint8_t* data, size_t size)
{
    // sodium_bin2hex writes a terminating NUL, so one byte is reserved and popped: 32 bytes give
    // 65 chars, then 64 hex digits.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

bool FromHex(std::string_view hex, std::uint8_t* out, size_t size)
{
    // The length check and the digit loop make any wrong length or stray character fail outright,
    // since sodium_hex2bin would otherwise stop at the first non-hex character.
    if (hex.size() != size * 2) return false;
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    size_t written = 0;
    return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &written, nullptr) == 0 && written == size;
}

// "<hex> <size>" then, with a name, " <name>"; the name is the rest of the line.
bool ReadEntry(std::string_view rest, bool withName, SignedFile& entry)
{
    // The digest is everything before the first space and must be exactly 64 hex digits.
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos || !FromHex(rest.substr(0, space), entry.digest.data(), entry.digest.size()))
        return false;
    rest.remove_prefix(space + 1);
    const size_t end = withName ? rest.find(' ') : rest.size();
    // With a name, the size ends at the next space; without one, it runs to the line's end, so
    // trailing text fails the digit check. At most 18 digits keeps the int64 sum below 10^18, so
    // it cannot overflow.
    if (end == std::string_view::npos || end == 0 || end > 18) return false;
    entry.size = 0;
    for (char c : rest.substr(0, end)) {
        if (c < '0' || c > '9') return false;
        entry.size = entry.size * 10 + (c - '0');
    }
    if (withName) {
        // The name is all text after the size's space, spaces included: "ab… 12 a b.txt" gives "a
        // b.txt".
        entry.name = CString(std::string(rest.substr(end + 1)));
        if (entry.name.IsEmpty()) return false;
    }
    return true;
}

std::string EntryLine(const char* kind, const SignedFile& entry, bool withName)
{
    std::string line = std::string(kind) + " " + Hex(entry.digest.data(), entry.digest.size()) + " " +
                       std::to_string(entry.size);
    if (withName) line += " " + entry.name.str();
    return line + "\n";
}

}  // namespace

const SignedFile* UpdateSignature::Find(const CString& name) const
{
    for (const SignedFile& file : files)
        if (file.name == name) return &file;
    return nullptr;
}

CSha256::CSha256()
{
    InitSodiumOnce();
    crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(m_state));
}

void CSha256::Add(const std::uint8_t* data, size_t size)
{
    crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(m_state), data, size);
}

Sha256Digest CSha256::Finish()
{
    Sha256Digest digest;
    crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(m_state), digest.data());
    return digest;
}

Sha256Digest Sha256(const std::string& bytes)
{
    CSha256 hash;
    hash.Add(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return hash.Finish();
}

std::string SignUpdate(const UpdateSignature& signature, const UpdateSecretKey& key)
{
    InitSodiumOnce();
    // The signed bytes are the header, the list line, then the file lines in vector order.
    std::string body = kHeader + EntryLine("list", signature.list, false);
    for (const SignedFile& file : signature.files) body += EntryLine("file", file, true);
    std::array<std::uint8_t, crypto_sign_BYTES> sig;
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                         key.data());
    return body + kSignaturePrefix + Hex(sig.data(), sig.size()) + "\n";
}

bool VerifyUpdateSignature(const std::string& text, const UpdatePublicKey& key, UpdateSignature& signature,
                           CString& error)
{
    InitSodiumOnce();
    // The signature is the last line; everything before it is what was signed.
    const size_t sigLine = text.empty() ? std::string::npos : text.rfind(std::string("\n") + kSignaturePrefix);
    std::array<std::uint8_t, crypto_sign_BYTES> sig;
    // The hex runs from after the prefix to just before the final newline, so any text after the
    // signature line changes the length and fails.
    if (sigLine == std::string::npos || text.back() != '\n' ||
        !FromHex(std::string_view(text).substr(sigLine + 1 + std::strlen(kSignaturePrefix),
                                               text.size() - sigLine - 2 - std::strlen(kSignaturePrefix)),
                 sig.data(), sig.size())) {
        error = "the signature file has no signature line";
        return false;
    }
    // The body keeps the newline before the signature line, as SignUpdate signed it.
    const std::string body = text.substr(0, sigLine + 1);
    if (crypto_sign_verify_detached(sig.data(), reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                    key.data()) != 0) {
        error = "the signature does not match the update key";
        return false;
    }

    // Filled only after the signature holds; a later parse failure leaves it partly filled.
    signature = UpdateSignature();
    std::istringstream lines(body);
    std::string line;
    bool haveList = false;
    if (!std::getline(lines, line) || line + "\n" != kHeader) {
        error = "the signature file has an unknown format";
        return false;
    }
    while (std::getline(lines, line)) {
        SignedFile entry;
        // A second list line, a repeated file name, or any other line fails the whole file.
        if (line.starts_with("list ") && !haveList && ReadEntry(std::string_view(line).substr(5), false, entry)) {
            signature.list = entry;
            haveList = true;
        } else if (line.starts_with("file ") && ReadEntry(std::string_view(line).substr(5), true, entry) &&
                   !signature.Find(entry.name)) {
            signature.files.push_back(entry);
        } else {
            // The quoted line is cut to 80 characters.
            error = CString("the signature file has a malformed line: ") + CString(line.substr(0, 80));
            return false;
        }
    }
    if (!haveList) {
        error = "the signature file names no list";
        return false;
    }
    return true;
}

bool ParseHexKey(const CString& hex, std::uint8_t* key, size_t size)
{
    InitSodiumOnce();
    return FromHex(hex.view(), key, size);
}

bool ParsePublicKey(const CString& hex, UpdatePublicKey& key) { return ParseHexKey(hex, key.data(), key.size()); }

CString KeyToHex(const std::uint8_t* data, size_t size)
{
    InitSodiumOnce();
    return CString(Hex(data, size));
}

void KeyPairFromSeed(const std::array<std::uint8_t, 32>& seed, UpdatePublicKey& publicKey, UpdateSecretKey& secretKey)
{
    InitSodiumOnce();
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
}

void NewKeyPair(UpdatePublicKey& publicKey, UpdateSecretKey& secretKey)
{
    InitSodiumOnce();
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}
