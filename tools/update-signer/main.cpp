// update-signer: makes the key pair of an update server and signs update folders.
//   update-signer keygen SECRET-KEY-FILE      new key pair; prints the public key
//   update-signer public-key SECRET-KEY-FILE  prints the public key again
//   update-signer sign SECRET-KEY-FILE FOLDER writes FOLDER/autoupdate.txt.sig
#include "tools/update-signer/foldersigner.h"

#include <cstdio>
#include <cstring>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: update-signer keygen SECRET-KEY-FILE\n"
                 "       update-signer public-key SECRET-KEY-FILE\n"
                 "       update-signer sign SECRET-KEY-FILE FOLDER\n");
    return 2;
}

int Fail(const CString& error)
{
    std::fprintf(stderr, "update-signer: %s\n", error.GetString());
    return 1;
}

void PrintPublicKey(const UpdateSecretKey& key)
{
    const UpdatePublicKey publicKey = PublicKeyOf(key);
    std::printf("%s\n", KeyToHex(publicKey.data(), publicKey.size()).GetString());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    const CString command = argv[1];
    const CString keyPath = argv[2];
    CString error;
    UpdateSecretKey key;
    if (command == "keygen" && argc == 3) {
        UpdatePublicKey publicKey;
        NewKeyPair(publicKey, key);
        if (!WriteSecretKeyFile(keyPath, key, error)) return Fail(error);
        PrintPublicKey(key);
        return 0;
    }
    if (command == "public-key" && argc == 3) {
        if (!ReadSecretKeyFile(keyPath, key, error)) return Fail(error);
        PrintPublicKey(key);
        return 0;
    }
    if (command == "sign" && argc == 4) {
        if (!ReadSecretKeyFile(keyPath, key, error) || !SignUpdateFolder(argv[3], key, error)) return Fail(error);
        return 0;
    }
    return Usage();
}
