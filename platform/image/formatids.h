// Format ids of the imaging kit: the ids the program's image type table uses
// and that Load, Save, Decode and Encode take.
#pragma once

enum ImageType {
    FORMAT_UNKNOWN = 0,  // on input: recognise the format from the content
    FORMAT_BMP = 1,
    FORMAT_GIF = 2,
    FORMAT_JPG = 3,
    FORMAT_PNG = 4,
    FORMAT_ICO = 5,  // ICO and CUR
    FORMAT_TIF = 6,
    FORMAT_TGA = 7,
    FORMAT_PCX = 8,
    FORMAT_WBMP = 9,
    FORMAT_WMF = 10,  // WMF and EMF, read only
    FORMAT_JP2 = 11,
    FORMAT_JPC = 12,
    FORMAT_PGX = 13,
    FORMAT_PNM = 14,
    FORMAT_RAS = 15,
    FORMAT_COUNT = 16  // one past the largest id
};
