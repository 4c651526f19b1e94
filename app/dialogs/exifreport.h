// The EXIF report of the options dialog: one text from the camera data of the
// last JPEG file a document read.
#pragma once

#include "platform/base/cstring.h"
#include "platform/image/faceimagejpg.h"

CString ExifReport(const CFaceImageJPG::EXIFINFO& exif);
