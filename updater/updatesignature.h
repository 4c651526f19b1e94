// The signature file autoupdate.txt.sig that the update server offers beside
// the list: the list's SHA-256 and size, one line per listed file with its
// SHA-256, size and name as the list gives it, and an Ed25519 signature over
// everything before the signature line:
//
//   orvane-update-signature 1
//   list <sha256 hex> <size>
//   file <sha256 hex> <size> <name>
//   signature <ed25519 signature hex>
#pragma once

#include "platform/base/cstring.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Sha256Digest = std::array<std::uint8_t, 32>;
using UpdatePublicKey = std::array<std::uint8_t, 32>;
using UpdateSecretKey = std::array<std::uint8_t, 64>;

struct SignedFile {
    CString name;
    std::int64_t size = 0;
    Sha256Digest digest{};
};

struct UpdateSignature {
    SignedFile list;
    std::vector<SignedFile> files;

    // The entry of a listed name (exact bytes), or nullptr.
    const SignedFile* Find(const CString& name) const;
};

// SHA-256 of a block of bytes, and a running one for downloads.
Sha256Digest Sha256(const std::string& bytes);
class CSha256 {
public:
    CSha256();
    void Add(const std::uint8_t* data, size_t size);
    Sha256Digest Finish();

private:
    alignas(16) unsigned char m_state[128];
};

// The signed text for a list and its files, signature line included.
std::string SignUpdate(const UpdateSignature& signature, const UpdateSecretKey& key);

// Checks the Ed25519 signature first and reads the text only when it holds;
// false with the reason in error otherwise (also for any malformed line).
bool VerifyUpdateSignature(const std::string& text, const UpdatePublicKey& key, UpdateSignature& signature,
                           CString& error);

// Keys as hexadecimal text; false for anything but the exact number of hex digits.
bool ParseHexKey(const CString& hex, std::uint8_t* key, size_t size);
bool ParsePublicKey(const CString& hex, UpdatePublicKey& key);
CString KeyToHex(const std::uint8_t* data, size_t size);

// A key pair from a 32-byte seed (the same seed gives the same pair).
void KeyPairFromSeed(const std::array<std::uint8_t, 32>& seed, UpdatePublicKey& publicKey, UpdateSecretKey& secretKey);
// A fresh random key pair.
void NewKeyPair(UpdatePublicKey& publicKey, UpdateSecretKey& secretKey);
