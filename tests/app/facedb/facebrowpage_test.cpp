/*
 * Checks the HTML page built from face sample rows. Samples are laid out five to a table row. The
 * page has a fixed head and tail and contains no newline. Names are HTML-escaped in alt text, and
 * file names are percent-encoded into file URLs under the program directory's pic folder.
 */
#include "app/facedb/facebrowpage.h"

#include "platform/base/appdir.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Counts the "<td>" occurrences inside each non-greedy <tr>…</tr> match. Because '.' in std::regex
// does not match a newline, this count relies on the page having none, which the tests also check.
std::vector<int> CellsPerRow(const CString& page)
{
    std::vector<int> rows;
    const std::string text = page.str();
    const std::regex row("<tr>(.*?)</tr>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string cells = (*it)[1];
        int n = 0;
        for (size_t at = cells.find("<td>"); at != std::string::npos; at = cells.find("<td>", at + 1)) ++n;
        rows.push_back(n);
    }
    return rows;
}

class BrowsePage : public ::testing::Test {
protected:
    // The space in the program directory appears as %20 in every expected URL. TearDown resets the
    // directory so later tests do not inherit it.
    void SetUp() override { SetAppDir("/opt/Orvane 2"); }
    void TearDown() override { SetAppDir(""); }
};

}  // namespace

TEST_F(BrowsePage, PutsFiveSamplesInARow)
{
    const struct {
        int samples;
        std::vector<int> rows;
    } cases[] = {{0, {}}, {1, {1}}, {5, {5}}, {12, {5, 5, 2}}};
    for (const auto& c : cases) {
        std::vector<FacePicRow> rows;
        for (int i = 0; i < c.samples; ++i) rows.push_back({"p", CString("p_") + std::to_string(i) + ".jpg"});
        const CString page = BuildFaceBrowsePage(rows);
        EXPECT_EQ(CellsPerRow(page), c.rows) << c.samples;
        EXPECT_EQ(page.Find("<html><head><meta charset=\"utf-8\"></head><body><table "), 0);
        EXPECT_NE(page.Find("</table></body>\t</html>"), -1);
        EXPECT_EQ(page.Find('\n'), -1);
    }
}

TEST_F(BrowsePage, EscapesNamesAndEncodesFileUrls)
{
    const std::vector<FacePicRow> rows = {
        {"Tom & Jerry", "Tom & Jerry_0.jpg"},
        {"\"<b>\"", "_<b>__0.jpg"},
        {"张三 #1", "张三 #1_0.jpg"},
        {"100%", "100%_0.jpg"},
        {"evil", "../etc/passwd"},
    };
    const CString page = BuildFaceBrowsePage(rows);
    // A '&' becomes %26 in the URL but &amp; in the alt text. '<' becomes %3C and '%' becomes %25.
    // The Chinese name is percent-encoded as UTF-8 bytes in the URL and kept raw in alt. A path
    // containing '/' yields an empty src.
    const char* expected[] = {
        "<td><img border=0 src=\"file:///opt/Orvane%202/pic/Tom%20%26%20Jerry_0.jpg\" alt=\"Tom &amp; Jerry\" ></td>",
        "src=\"file:///opt/Orvane%202/pic/_%3Cb%3E__0.jpg\" alt=\"&quot;&lt;b&gt;&quot;\"",
        "src=\"file:///opt/Orvane%202/pic/%E5%BC%A0%E4%B8%89%20%231_0.jpg\" alt=\"张三 #1\"",
        "src=\"file:///opt/Orvane%202/pic/100%25_0.jpg\"",
        // A stored path that is not a bare file name is never followed.
        "<td><img border=0 src=\"\" alt=\"evil\" ></td>",
    };
    for (const char* part : expected) EXPECT_NE(page.Find(part), -1) << part << "\n" << page.GetString();
}
