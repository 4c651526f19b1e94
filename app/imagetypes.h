// The image file types the program opens and saves, with the lookups that the
// file dialogs and the image documents use. A type is the imaging kit's format
// number (0 lets the kit recognise the format itself; -1 is "Supported files").
#pragma once

#include "platform/base/cstring.h"

namespace ImageTypes {

// Position, from 0, of the type among the rows usable in the direction; -1 if none.
int FilterIndexOfType(int type, bool open);
// Type of the usable row at that position; -1 if none.
int TypeOfFilterIndex(int index, bool open);
// Extension patterns of the first row with that type ("*.jpg;*.jpeg"); "" if none.
CString ExtensionsOfType(int type);
CString DescriptionOfType(int type);
bool CanSaveType(int type);
// Description NUL patterns NUL for every usable row; the list ends in two NULs
// together with the string's own terminator.
CString BuildFilterString(bool open);

// The first extension of the type without "*." ("bmp", "jpg", "wbmp"); "" if none.
CString DefaultExtensionOfType(int type);

} // namespace ImageTypes
