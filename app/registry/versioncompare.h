// Version texts of modules and components: up to three dot-separated decimal
// numbers. The one rule by which both module installations and the updater
// decide whether an offered file is newer than the registered one.
#pragma once

#include "platform/base/cstring.h"

// 1 when a is newer than b, -1 when older, 0 when equal; -21 when a is
// malformed, -22 when b is (a is read first, so both malformed gives -21).
int CompareVersion(const CString& a, const CString& b);

// True when the text is a version CompareVersion can read.
bool IsValidVersion(const CString& text);

// True when every character is 0-9 (also for the empty text).
bool IsDigits(const CString& s);
