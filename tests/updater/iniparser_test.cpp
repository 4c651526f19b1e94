/*
 * Tests CIniParser's line rules on temporary files. A table of texts checks which section, name
 * and value each text yields and which lookups must fail. Separate tests cover how long lines are
 * cut, the order of sections and values, the error texts, missing and empty files, when SetValue
 * creates entries, and GetValueInt's reading and clamping of numbers.
 */
#include "updater/iniparser.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Writes the given text into a new mkstemp file, in binary mode so that CR and LF reach the parser
// exactly as written, and removes the file when the object goes away.
class ListFile {
public:
    explicit ListFile(const std::string& contents)
    {
        char name[] = "/tmp/iniparser-XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        m_path = name;
        std::ofstream(m_path, std::ios::binary) << contents;
    }
    ~ListFile() { std::remove(m_path.c_str()); }
    CString Path() const { return CString(m_path); }

private:
    std::string m_path;
};

struct Lookup {
    const char* section;
    const char* name;
    std::string value;
};

struct ParseCase {
    const char* name;
    std::string text;
    // Each entry must give its value from GetValue and must be found by FindValue at an index of 0
    // or more.
    std::vector<Lookup> found;    // section, name, value
    // FindValue must return a negative index for each of these entries.
    std::vector<Lookup> missing;  // looked up, not there
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, Lookups)
{
    const ParseCase& c = GetParam();
    ListFile file(c.text);
    CIniParser parser(file.Path());
    ASSERT_TRUE(parser.Load());
    for (const Lookup& l : c.found) {
        EXPECT_EQ(parser.GetValue(l.section, l.name).str(), l.value) << "[" << l.section << "] " << l.name;
        EXPECT_GE(parser.FindValue(parser.FindKey(l.section), l.name), 0);
    }
    for (const Lookup& l : c.missing) EXPECT_LT(parser.FindValue(parser.FindKey(l.section), l.name), 0) << l.name;
}

// A line of 3000 x's is cut after 2047 characters. The first piece has no '=', so it is stored
// under the empty name with its first character dropped. The remaining 953 characters become a
// second line in the same way, leaving 952 x's, and since the last value wins, 952 x's is the
// value expected.
const std::string kLong(3000, 'x');

// Each row's name becomes the name of its test. Together the rows pin down odd lines: brackets,
// blanks, '=' signs, CR, missing newlines and repeated sections.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTable,
    ::testing::Values(
        ParseCase{"NestedBrackets", "[[Main]]\nfilecount=2\n", {{"Main", "filecount", "2"}}, {}},
        ParseCase{"EmptySectionName", "[]\nx=1\n", {{"", "x", "1"}}, {}},
        ParseCase{"ValueKeepsLaterEquals", "[S]\na=b=c\n", {{"S", "a", "b=c"}}, {}},
        ParseCase{"BlanksBelongToNameAndValue", "[S]\nfilename = a.dll\n",
                  {{"S", "filename ", " a.dll"}}, {{"S", "filename", ""}}},
        ParseCase{"NoEqualsDropsFirstCharacter", "[S]\nhello\n", {{"S", "", "ello"}}, {}},
        ParseCase{"TrailingBlankIsNoSection", "[File1] \n", {{"", "", "File1] "}}, {{"File1", "", ""}}},
        ParseCase{"UnclosedBracket", "[Main\n", {{"", "", "Main"}}, {}},
        ParseCase{"EqualsInsideSectionLine", "[a=b]\nk=v\n", {{"a=b", "k", "v"}}, {}},
        ParseCase{"ValuesBeforeAnySection", "x=1\n[S]\ny=2\n", {{"", "x", "1"}, {"S", "y", "2"}}, {{"S", "x", ""}}},
        ParseCase{"LastValueWins", "[S]\nversion=1.0\nversion=1.1\n", {{"S", "version", "1.1"}}, {}},
        ParseCase{"CrLfAndLoneCr", "[S]\r\na=1\r\nb=2\rc=3\n", {{"S", "a", "1"}, {"S", "b", "2\rc=3"}}, {{"S", "c", ""}}},
        ParseCase{"NamesAreCaseSensitive", "[file1]\nName=a\n[File1]\nname=b\n",
                  {{"file1", "Name", "a"}, {"File1", "name", "b"}}, {{"file1", "name", ""}, {"FILE1", "name", ""}}},
        ParseCase{"SectionReopened", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n", {{"A", "x", "1"}, {"A", "z", "3"}, {"B", "y", "2"}}, {}},
        ParseCase{"LastLineWithoutNewline", "[S]\nx=1", {{"S", "x", "1"}}, {}},
        ParseCase{"LongLineContinues", "[S]\n" + kLong + "\n", {{"S", "", std::string(952, 'x')}}, {}},
        ParseCase{"BlankLineIsALine", "[S]\n \n", {{"S", "", ""}}, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(IniParser, LongLineIsCutAt2047AndItsRestIsTheNextLine)
{
    // "a=" then 2045 x: the line is cut exactly at its end; the rest "y=..." is a line of its own.
    const std::string first = "a=" + std::string(2045, 'x');
    // The 2047-character line takes the place of the newline, so "y=" starts a line of its own.
    // The later 2047 q's are followed by their own newline, which does not start an empty extra
    // line.
    ListFile file("[S]\n" + first + "y=" + std::string(951, 'z') + "\n" + std::string(2047, 'q') + "\nb=1\n");
    CIniParser parser(file.Path());
    ASSERT_TRUE(parser.Load());
    EXPECT_EQ(parser.GetValue("S", "a").GetLength(), 2045);
    EXPECT_EQ(parser.GetValue("S", "y").GetLength(), 951);
    // A line of exactly 2047 characters keeps its own line feed.
    EXPECT_EQ(parser.GetValue("S", "").str(), std::string(2046, 'q'));
    EXPECT_EQ(parser.GetValue("S", "b").str(), "1");
}

TEST(IniParser, OrderOfFirstAppearance)
{
    ListFile file("[B]\nz=1\ny=2\n[A]\nx=3\n[B]\nz=4\nw=5\n[Unused]\n");
    CIniParser parser(file.Path());
    ASSERT_TRUE(parser.Load());
    // Sections are numbered in the order they first appear. Reopening B adds w to index 0 as its
    // third value.
    EXPECT_EQ(parser.FindKey("B"), 0);
    EXPECT_EQ(parser.FindKey("A"), 1);
    EXPECT_EQ(parser.FindKey("Unused"), -1);  // a section line alone makes no section
    EXPECT_EQ(parser.FindValue(0, "z"), 0);
    EXPECT_EQ(parser.FindValue(0, "y"), 1);
    EXPECT_EQ(parser.FindValue(0, "w"), 2);
    // A negative section index finds no value.
    EXPECT_EQ(parser.FindValue(-1, "z"), -1);
}

TEST(IniParser, LookupErrorTexts)
{
    ListFile file("[Main]\nfilecount=1\n");
    CIniParser parser(file.Path());
    ASSERT_TRUE(parser.Load());
    EXPECT_TRUE(parser.GetLastError().IsEmpty());
    // A missing section gives the "key" message and a missing name gives the "value" message. Each
    // time GetValue returns an empty string.
    EXPECT_EQ(parser.GetValue("Nope", "filecount"), "");
    EXPECT_EQ(parser.GetLastError(), "Unable to locate specified key.");
    EXPECT_EQ(parser.GetValue("Main", "nope"), "");
    EXPECT_EQ(parser.GetLastError(), "Unable to locate specified value.");
    // GetValueInt returns 0 for a name that is missing.
    EXPECT_EQ(parser.GetValueInt("Main", "nope"), 0);
}

TEST(IniParser, MissingAndEmptyFiles)
{
    CIniParser missing("/nonexistent/autoupdate.txt");
    // A missing file makes Load return false but leaves the error text empty.
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(missing.GetLastError().IsEmpty());

    ListFile empty("");
    CIniParser parser(empty.Path());
    EXPECT_TRUE(parser.Load());
    // An empty file loads, but no section is created, not even the empty one.
    EXPECT_EQ(parser.FindKey(""), -1);
    EXPECT_EQ(parser.GetValueInt("Main", "filecount"), 0);
}

TEST(IniParser, SetValueCreatesOnlyWhenAsked)
{
    CIniParser parser("/nonexistent");
    // Without the create flag, SetValue fails when the section or the name is missing. With the
    // flag it creates them, and an existing value can be changed without the flag.
    EXPECT_FALSE(parser.SetValue("S", "a", "1", false));
    EXPECT_EQ(parser.FindKey("S"), -1);
    EXPECT_TRUE(parser.SetValue("S", "a", "1", true));
    EXPECT_FALSE(parser.SetValue("S", "b", "2", false));
    EXPECT_TRUE(parser.SetValue("S", "a", "3", false));
    EXPECT_EQ(parser.GetValue("S", "a"), "3");
}

TEST(IniParser, GetValueIntReadsLikeAtoiAndSaturates)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42}, {"  \t-17abc", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"- 5", 0},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        CIniParser parser("/nonexistent");
        // The parser is never loaded, so SetValue with create fills its memory directly.
        parser.SetValue("Main", "filecount", c.text, true);
        EXPECT_EQ(parser.GetValueInt("Main", "filecount"), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
