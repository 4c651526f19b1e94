// File names of the face pictures in the picture folder: "<stem>_<i>.jpg",
// the stem built from the person's name.
#pragma once

#include "platform/base/cstring.h"

#include <vector>

// The name with every character a file name cannot hold replaced by "_",
// shortened (on a character boundary) so that every picture name fits a file name.
CString PicPathStem(const CString& name);

CString MakePicPath(const CString& stem, int index);

// The stem for a person: PicPathStem(name), or that with "-2", "-3", ... when
// a picture of another person already uses it (letter case ignored, as some
// file systems do).
CString ChoosePicPathStem(const CString& name, const std::vector<CString>& otherPicPaths);

// A stored picPath is used only when it is a bare file name: no separator,
// not dots only, not empty.
bool IsSafePicPath(const CString& picPath);
