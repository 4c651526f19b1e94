/*
 * Tests CString: printf-style formatting, including text longer than its small buffer, clamping of
 * Left, Right and Mid, searching from both ends, replacing and editing, ASCII-only case changes
 * and trimming, and comparison and concatenation. Text is held as UTF-8 bytes, so positions are
 * byte offsets: in "pic/张三/a.b.jpg" the second slash is at 10, after four bytes and six for the
 * two characters.
 */
#include "platform/base/cstring.h"

#include <gtest/gtest.h>

TEST(CString, FormatsTheProgramsFormats)
{
    CString s;
    s.Format("花费时间(s): %.3f", 1.23456);
    EXPECT_EQ(s, "花费时间(s): 1.235");
    s.Format("%d", 12);
    EXPECT_EQ(s, "12");
    s.Format("%s%d.jpg", "张三", 3);
    EXPECT_EQ(s, "张三3.jpg");
    s.Format("%dx%dx%d", 500, 209, 24);
    EXPECT_EQ(s, "500x209x24");
    s.Format("%-8s|%5.1f%%", "ab", 12.25);
    // "ab" is padded on the right to 8 columns; the exact halfway value 12.25 prints as 12.2 under
    // the C library's rounding.
    EXPECT_EQ(s, "ab      | 12.2%");
    // Longer than the small buffer: the whole text arrives.
    const std::string longText(1000, 'x');
    s.Format("[%s]", longText.c_str());
    // 1000 characters plus the two brackets.
    EXPECT_EQ(s.GetLength(), 1002);
    s.AppendFormat("%c", 'z');
    EXPECT_EQ(s.Right(2), "]z");
}

TEST(CString, SubstringsClampTheirArguments)
{
    const CString s("abcdef");
    const struct {
        CString got;
        const char* want;
    } cases[] = {
        {s.Left(2), "ab"},     {s.Left(0), ""},      {s.Left(99), "abcdef"}, {s.Left(-1), ""},
        {s.Right(2), "ef"},    {s.Right(99), "abcdef"}, {s.Mid(2), "cdef"},  {s.Mid(2, 3), "cde"},
        {s.Mid(5, 9), "f"},    {s.Mid(9), ""},       {s.Mid(-2, 2), "ab"},
    };
    // Negative counts and starts clamp to zero and lengths stop at the end: Mid(-2, 2) gives "ab"
    // and Mid(5, 9) gives "f".
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, FindsFromBothEnds)
{
    const CString s("pic/张三/a.b.jpg");
    EXPECT_EQ(s.Find('/'), 3);
    EXPECT_EQ(s.Find('/', 4), 10);
    EXPECT_EQ(s.Find("jpg"), s.GetLength() - 3);
    EXPECT_EQ(s.Find("png"), -1);
    EXPECT_EQ(s.Find('x', 99), -1);
    EXPECT_EQ(s.ReverseFind('.'), s.GetLength() - 4);
    EXPECT_EQ(s.ReverseFind('#'), -1);
    EXPECT_EQ(s.FindOneOf("ab"), 11);
    EXPECT_EQ(s.Mid(s.ReverseFind('.') + 1), "jpg");
}

TEST(CString, ReplacesRemovesAndEdits)
{
    CString s("it's o'clock");
    EXPECT_EQ(s.Replace("'", "''"), 2);
    EXPECT_EQ(s, "it''s o''clock");
    EXPECT_EQ(s.Replace('o', '0'), 2);
    // An empty search string replaces nothing and returns 0.
    EXPECT_EQ(s.Replace("", "x"), 0);
    CString t("aaa");
    // Replacements are not searched again, so three a's become exactly six.
    EXPECT_EQ(t.Replace("a", "aa"), 3);
    EXPECT_EQ(t, "aaaaaa");
    EXPECT_EQ(t.Remove('a'), 6);
    EXPECT_TRUE(t.IsEmpty());
    CString u("ac");
    u.Insert(1, "b");
    EXPECT_EQ(u, "abc");
    u.Delete(0, 2);
    EXPECT_EQ(u, "c");
}

TEST(CString, CaseAndTrimTouchOnlyAscii)
{
    CString s("  Face 人脸 JPG\t\n");
    // Tabs and newlines are trimmed as well as spaces.
    s.Trim();
    EXPECT_EQ(s, "Face 人脸 JPG");
    s.MakeLower();
    // Only ASCII letters change; the multibyte characters are left byte for byte.
    EXPECT_EQ(s, "face 人脸 jpg");
    s.MakeUpper();
    EXPECT_EQ(s, "FACE 人脸 JPG");
    CString dir("/tmp/x///");
    dir.TrimRight('/');
    EXPECT_EQ(dir, "/tmp/x");
    CString all("////");
    all.TrimRight('/');
    EXPECT_EQ(all, "");
}

TEST(CString, ComparesAndConcatenates)
{
    // Compare returns exactly -1, 0 or 1, not just any sign.
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CString("ab").CompareNoCase("ABC"), -1);
    EXPECT_EQ(CString("b").CompareNoCase("A"), 1);
    EXPECT_TRUE(CString("a") < CString("b"));
    CString path = CString("/prog") + "/" + CString("data") + '/';
    path += "face.mdb";
    EXPECT_EQ(path, "/prog/data/face.mdb");
    // A null pointer builds an empty string.
    EXPECT_EQ(CString(nullptr), "");
}
