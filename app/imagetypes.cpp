/*
 * Keeps one fixed table of image file types and answers every lookup from it: filter positions in
 * either direction, extension patterns, descriptions, the save flag, the dialog filter string and
 * a default extension. Positions count only the rows usable in the direction asked for, so opening
 * and saving can number the same type differently. FindRow returns the first row with a matching
 * id.
 */
#include "app/imagetypes.h"

#include <iterator>

namespace {

// id is the type number, with -1 for the combined row. extensions is a semicolon-separated list of
// patterns. canOpen and canSave choose the filter lists the row appears in.
struct Row {
    int id;
    const char* description;
    const char* extensions;
    bool canOpen;
    bool canSave;
};

// Order matters: filter indices are positions in this table. "Supported files"
// lists *.jbg, which no type knows, and lacks *.cur; RAS stands before PNM.
constexpr Row kRows[] = {
    {-1, "Supported files",
     "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*.jp2;*.jbg;"
     "*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras",
     true, true},
    {1, "BMP files", "*.bmp", true, true},
    {2, "GIF files", "*.gif", true, true},
    {3, "JPG files", "*.jpg;*.jpeg", true, true},
    {4, "PNG files", "*.png", true, true},
    {5, "ICO CUR files", "*.ico;*.cur", true, true},
    {6, "TIF files", "*.tif;*.tiff", true, true},
    {7, "TGA files", "*.tga", true, true},
    {8, "PCX files", "*.pcx", true, true},
    {9, "WBMP files", "*.wbmp", true, true},
    {10, "WMF EMF files", "*.wmf;*.emf", true, false},
    {11, "JP2 files", "*.j2k;*.jp2", true, true},
    {12, "JPC files", "*.j2c;*.jpc", true, true},
    {13, "PGX files", "*.pgx", true, true},
    {15, "RAS files", "*.ras", true, true},
    {14, "PNM files", "*.pnm;*.pgm;*.ppm", true, true},
};

bool Usable(const Row& row, bool open) { return open ? row.canOpen : row.canSave; }

const Row* FindRow(int type)
{
    for (const Row& row : kRows)
        if (row.id == type) return &row;
    return nullptr;
}

} // namespace

namespace ImageTypes {

// Only usable rows advance the index. Type 11 (JP2) is at position 11 when opening but at 10 when
// saving, because the WMF EMF row cannot be saved and is skipped.
int FilterIndexOfType(int type, bool open)
{
    int index = 0;
    for (const Row& row : kRows) {
        if (!Usable(row, open)) continue;
        // The usability check runs first, so a type that exists but is unusable in this direction
        // gives -1, as type 10 does when saving.
        if (row.id == type) return index;
        ++index;
    }
    return -1;
}

int TypeOfFilterIndex(int index, bool open)
{
    // The loop would also find nothing for a negative index; this returns at once.
    if (index < 0) return -1;
    for (const Row& row : kRows) {
        if (!Usable(row, open)) continue;
        // Post-decrement: index 0 matches the first usable row, and each earlier usable row uses
        // up one step.
        if (index-- == 0) return row.id;
    }
    return -1;
}

CString ExtensionsOfType(int type)
{
    const Row* row = FindRow(type);
    return row ? CString(row->extensions) : CString();
}

CString DescriptionOfType(int type)
{
    const Row* row = FindRow(type);
    return row ? CString(row->description) : CString();
}

bool CanSaveType(int type)
{
    const Row* row = FindRow(type);
    return row && row->canSave;
}

CString BuildFilterString(bool open)
{
    std::string list;
    for (const Row& row : kRows) {
        if (!Usable(row, open)) continue;
        // std::string appends each '\0' as a real character, so the NULs between the parts are
        // kept.
        list += row.description;
        list += '\0';
        list += row.extensions;
        list += '\0';
    }
    return CString(std::move(list));
}

CString DefaultExtensionOfType(int type)
{
    CString patterns = ExtensionsOfType(type);
    if (patterns.GetLength() < 3) return CString();
    int end = patterns.Find(';');
    // Drops the leading "*." and stops at the first ';'. "*.jpg;*.jpeg" gives Find 5 and Mid(2, 3)
    // = "jpg". "*.bmp" has no ';', so Mid(2) = "bmp". Patterns shorter than 3 characters,
    // including "", give "".
    return end < 0 ? patterns.Mid(2) : patterns.Mid(2, end - 2);
}

} // namespace ImageTypes
