/*
 * Checks the image-type table through its lookups: filter index to type and back, for both the
 * open and the save dialogs, the per-row texts and extensions, and the NUL-separated filter
 * strings built from the rows. The save list leaves out rows that cannot be saved, so every index
 * after such a row drops by one when saving. The cases and the pair-by-pair check at the end pin
 * this shift down.
 */
#include "app/imagetypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ImageTypes;

namespace {

// Splits a NUL-separated list into its fields, with each NUL ending one field. For example,
// "a\0b\0" gives {"a", "b"}.
std::vector<std::string> Split(const CString& list)
{
    std::vector<std::string> parts;
    std::string current;
    for (char ch : list.str()) {
        if (ch == '\0') {
            parts.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    // Text after the last NUL means the list was not terminated; it is reported as a failure and
    // dropped from the result.
    EXPECT_TRUE(current.empty()) << "list must end in a NUL";
    return parts;
}

} // namespace

TEST(ImageTypes, LookupsOverBothDirections)
{
    struct Case {
        int type;
        bool open;
        int index;
    } cases[] = {
        {-1, true, 0},  {-1, false, 0}, {1, true, 1},   {9, false, 9},
        {10, true, 10}, {10, false, -1}, // WMF/EMF cannot be saved
        {11, true, 11}, {11, false, 10}, // rows after WMF shift by one when saving
        {15, true, 14}, {14, true, 15},  // RAS stands before PNM
        {14, false, 14}, {0, true, -1},  {16, true, -1},
    };
    // Where an index exists, the reverse lookup must give back the same type, including -1 for
    // index 0.
    for (const Case& c : cases) {
        EXPECT_EQ(FilterIndexOfType(c.type, c.open), c.index) << c.type << " open " << c.open;
        if (c.index >= 0) {
            EXPECT_EQ(TypeOfFilterIndex(c.index, c.open), c.type);
        }
    }
    // The save list has one row fewer than the open list, so index 15 fails only when saving,
    // while 16 and negative indices fail for both.
    EXPECT_EQ(TypeOfFilterIndex(15, false), -1);
    EXPECT_EQ(TypeOfFilterIndex(16, true), -1);
    EXPECT_EQ(TypeOfFilterIndex(-1, true), -1);
}

TEST(ImageTypes, RowTexts)
{
    EXPECT_EQ(ExtensionsOfType(3), "*.jpg;*.jpeg");
    EXPECT_EQ(ExtensionsOfType(0), "");
    EXPECT_EQ(DescriptionOfType(9).Left(3), "WBM");
    EXPECT_EQ(DescriptionOfType(0), "");
    EXPECT_TRUE(CanSaveType(1));
    EXPECT_FALSE(CanSaveType(10));
    EXPECT_FALSE(CanSaveType(0));

    struct Case {
        int type;
        const char* ext;
    } cases[] = {{-1, "bmp"}, {1, "bmp"}, {3, "jpg"}, {9, "wbmp"}, {11, "j2k"}, {14, "pnm"}, {0, ""}};
    // Type -1 takes the bmp extension like type 1, and the unknown type 0 gives an empty
    // extension.
    for (const Case& c : cases) EXPECT_EQ(DefaultExtensionOfType(c.type), c.ext) << c.type;
}

TEST(ImageTypes, FilterStringsListUsableRowsInOrder)
{
    // The open list holds 16 description and pattern pairs (32 strings) and the save list 15 pairs
    // (30 strings), without the WMF/EMF row.
    std::vector<std::string> open = Split(BuildFilterString(true));
    std::vector<std::string> save = Split(BuildFilterString(false));
    ASSERT_EQ(open.size(), 32u);
    ASSERT_EQ(save.size(), 30u);
    EXPECT_EQ(open[0], "Supported files");
    // The combined first pattern lists *.jbg but not *.cur.
    EXPECT_NE(open[1].find("*.jbg"), std::string::npos);
    EXPECT_EQ(open[1].find("*.cur"), std::string::npos);
    // Pair 10 (strings 20 and 21) is WMF/EMF, and pair 15 is PNM because RAS comes before it.
    EXPECT_EQ(open[20], "WMF EMF files");
    EXPECT_EQ(open[30], "PNM files");
    // Even positions hold the descriptions, and none of them in the save list may be the WMF/EMF
    // row.
    for (size_t i = 0; i < save.size(); i += 2) EXPECT_NE(save[i], "WMF EMF files");
    // The i-th pair is the row at filter index i.
    for (size_t i = 0; i < save.size() / 2; ++i)
        EXPECT_EQ(save[2 * i], DescriptionOfType(TypeOfFilterIndex(static_cast<int>(i), false)).str());
}
