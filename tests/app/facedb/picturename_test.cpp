/*
 * Checks the naming helpers for picture files. PicPathStem turns a person name into a file-name
 * stem, and MakePicPath adds an underscore, the index and .jpg. ChoosePicPathStem adds a -N suffix
 * when the stem clashes with existing names, and IsSafePicPath accepts only bare file names.
 */
#include "app/facedb/picturename.h"

#include <gtest/gtest.h>

TEST(PictureName, StemsReplaceWhatAFileNameCannotHoldAndStayShort)
{
    EXPECT_EQ(PicPathStem("a\\b/c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(PicPathStem("O'Neil [#1] 100%"), "O'Neil [#1] 100%");
    EXPECT_EQ(MakePicPath("张三", 11), "张三_11.jpg");

    // 255 three-byte characters: cut on a character boundary, room left for "_<i>.jpg".
    std::string chinese;
    for (int i = 0; i < 255; ++i) chinese += "张";
    const CString stem = PicPathStem(CString(chinese));
    EXPECT_EQ(stem.GetLength() % 3, 0);
    // Even with a -99999 suffix and the largest int index, the path stays within 255 bytes.
    EXPECT_LE(MakePicPath(stem + "-99999", 2147483647).GetLength(), 255);
}

TEST(PictureName, ClashingStemsGetANumberAndOthersDoNot)
{
    const struct {
        const char* name;
        std::vector<CString> others;
        const char* stem;
    } cases[] = {
        {"a/b", {}, "a_b"},
        {"a/b", {"a_b_0.jpg"}, "a_b-2"},
        {"a/b", {"A_B_3.JPG"}, "a_b-2"},  // letter case ignored
        {"a/b", {"a_b_0.jpg", "a_b-2_0.jpg"}, "a_b-3"},
        {"name", {"name_1_0.jpg", "name-x_0.jpg", "name_.jpg", "name_0.png"}, "name"},
        {"name", {"name_12.jpg"}, "name-2"},
    };
    // Only names of the form stem_digits.jpg clash, with case ignored; name_1_0.jpg and name_0.png
    // do not.
    for (const auto& c : cases) EXPECT_EQ(ChoosePicPathStem(c.name, c.others), c.stem) << c.name;
}

TEST(PictureName, OnlyBareFileNamesAreSafe)
{
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"Tom_0.jpg", true}, {".._0.jpg", true}, {"...", false}, {"..", false}, {"", false},
        {"../x.jpg", false}, {"/etc/passwd", false}, {"a\\b.jpg", false}, {"张三_0.jpg", true},
    };
    // A dot-dot prefix inside a longer name passes, but dots alone, an empty name and any slash or
    // backslash are refused.
    for (const auto& c : cases) EXPECT_EQ(IsSafePicPath(c.path), c.safe) << c.path;
}
