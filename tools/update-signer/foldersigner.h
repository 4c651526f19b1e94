// Signing an update folder: the list autoupdate.txt and the files it names
// get their digests and sizes written, with an Ed25519 signature, into
// autoupdate.txt.sig beside them.
#pragma once

#include "updater/updatesignature.h"

// Writes folder/autoupdate.txt.sig for the list and every file it names;
// false with the reason in error (a missing file, or a name updater refuses).
bool SignUpdateFolder(const CString& folder, const UpdateSecretKey& key, CString& error);

// The secret key file holds the key as one line of hexadecimal digits.
bool WriteSecretKeyFile(const CString& path, const UpdateSecretKey& key, CString& error);
bool ReadSecretKeyFile(const CString& path, UpdateSecretKey& key, CString& error);
// The public half of a secret key.
UpdatePublicKey PublicKeyOf(const UpdateSecretKey& key);
