// Mirror, flip and the exact turns: hand-written results, every depth with
// alpha and selection, and the identities that must hold to the byte.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/image/faceimage.h"
#include "tests/platform/image/kitcontract.h"

namespace {

// Indices of an 8-bit picture as rows from the top of the screen.
std::vector<std::vector<int>> ScreenRows(const CFaceImage& image)
{
    // Walks stored rows from y = height - 1 down to 0, so the first row returned is the top of the
    // screen; it reads palette indices, so it only fits indexed pictures such as the 8-bit
    // fixture.
    std::vector<std::vector<int>> rows;
    for (int y = image.GetHeight() - 1; y >= 0; --y) {
        rows.emplace_back();
        for (int x = 0; x < image.GetWidth(); ++x) rows.back().push_back(image.GetPixelIndex(x, y));
    }
    return rows;
}

// On screen:  1 2 3
//             4 5 6
CFaceImage Fixture3x2()
{
    CFaceImage image;
    image.Create(3, 2, 8);
    const int screen[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // Screen row r is stored at y = 1 - r, so the top row 1 2 3 lands in stored row 1, the last
    // one, as ScreenRows expects.
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x) image.SetPixelIndex(x, 1 - r, static_cast<std::uint8_t>(screen[r][x]));
    return image;
}

// Pairs a turn with the reverse mapping from each result pixel to its source pixel, so one table
// drives the per-pixel test for every depth.
struct TurnCase {
    const char* name;
    std::function<bool(CFaceImage&)> run;
    // Source pixel (screen coordinates, rows from the top) of result pixel
    // (x, r) for a source w x h.
    std::function<void(int x, int r, int w, int h, int& sx, int& sr)> source;
    // True for the quarter turns, which exchange width and height and so the two resolutions.
    bool swapsSides;
};

const std::vector<TurnCase>& TurnCases()
{
    // Built once on first use. Worked check against the 3 x 2 fixture: RotateLeft's result (0, 0)
    // reads sx = 3 - 1 - 0 = 2, sr = 0, the value 3 that starts its expected row {3, 6};
    // RotateRight's (0, 0) reads sx = 0, sr = 2 - 1 - 0 = 1, the value 4 that starts {4, 1}.
    static const std::vector<TurnCase> cases = {
        {"Mirror", [](CFaceImage& i) { return i.Mirror(); },
         [](int x, int r, int w, int, int& sx, int& sr) { sx = w - 1 - x, sr = r; }, false},
        {"Flip", [](CFaceImage& i) { return i.Flip(); },
         [](int x, int r, int, int h, int& sx, int& sr) { sx = x, sr = h - 1 - r; }, false},
        {"Rotate180", [](CFaceImage& i) { return i.Rotate180(); },
         [](int x, int r, int w, int h, int& sx, int& sr) { sx = w - 1 - x, sr = h - 1 - r; }, false},
        // Counter-clockwise: the right column becomes the top row.
        {"RotateLeft", [](CFaceImage& i) { return i.RotateLeft(); },
         [](int x, int r, int w, int, int& sx, int& sr) { sx = w - 1 - r, sr = x; }, true},
        // Clockwise: the left column, read upwards, becomes the top row.
        {"RotateRight", [](CFaceImage& i) { return i.RotateRight(); },
         [](int x, int r, int, int h, int& sx, int& sr) { sx = r, sr = h - 1 - x; }, true},
    };
    return cases;
}

}  // namespace

TEST(ImageTurn, SmallFixtureGivesTheHandWrittenPictures)
{
    using Rows = std::vector<std::vector<int>>;
    const struct {
        const char* name;
        Rows expected;
    } cases[] = {
        {"Mirror", {{3, 2, 1}, {6, 5, 4}}},
        {"Flip", {{4, 5, 6}, {1, 2, 3}}},
        {"Rotate180", {{6, 5, 4}, {3, 2, 1}}},
        {"RotateLeft", {{3, 6}, {2, 5}, {1, 4}}},
        {"RotateRight", {{4, 1}, {5, 2}, {6, 3}}},
    };
    // Each expected picture gets a fresh fixture; the turn is found by name in TurnCases, and if
    // no name matched the image would stay as the fixture and the comparison would fail.
    for (const auto& c : cases) {
        CFaceImage image = Fixture3x2();
        for (const TurnCase& t : TurnCases()) {
            if (std::string(t.name) == c.name) {
                ASSERT_TRUE(t.run(image)) << c.name;
            }
        }
        EXPECT_EQ(ScreenRows(image), c.expected) << c.name;
    }
}

TEST(ImageTurn, EveryDepthMovesPixelsAlphaAndSelectionTogether)
{
    // 1 and 4 bits pack several pixels per byte, 8 is indexed, 24 is direct colour.
    for (int bpp : {1, 4, 8, 24})
        for (const TurnCase& t : TurnCases()) {
            // Odd sizes leave packed rows with partly used bytes.
            const CFaceImage source = RandomPicture(13, 6, bpp, true, true, bpp);
            // A copy is turned so the untouched source stays available for the per-pixel
            // comparison.
            CFaceImage image(source);
            image.SetXDPI(300);
            ASSERT_TRUE(t.run(image)) << t.name << " " << bpp;
            EXPECT_EQ(image.GetBpp(), bpp);
            EXPECT_EQ(image.GetWidth(), t.swapsSides ? 6 : 13);
            // After a quarter turn the X resolution is the former Y one, which the test expects to
            // be 96 in a RandomPicture rather than the 300 set here.
            EXPECT_EQ(image.GetXDPI(), t.swapsSides ? 96 : 300) << "resolutions swap with the sides";
            const int w = image.GetWidth(), h = image.GetHeight();
            for (int r = 0; r < h; ++r)
                for (int x = 0; x < w; ++x) {
                    int sx, sr;
                    t.source(x, r, source.GetWidth(), source.GetHeight(), sx, sr);
                    // The mapping lambdas work in screen rows, so both result and source rows are
                    // converted back to stored rows; for h = 6, r = 0 gives y = 5.
                    const int y = h - 1 - r, sy = source.GetHeight() - 1 - sr;
                    // Colours rather than indices are compared, so the same check holds for
                    // indexed and 24-bit pictures.
                    ASSERT_EQ(image.GetPixelColor(x, y), source.GetPixelColor(sx, sy))
                        << t.name << " " << bpp << " at " << x << "," << r;
                    ASSERT_EQ(image.SelectionGet(x, y), source.SelectionGet(sx, sy)) << t.name;
                }
        }
}

TEST(ImageTurn, IdentitiesHoldToTheByte)
{
    for (int bpp : {1, 4, 8, 24}) {
        const CFaceImage source = RandomPicture(11, 5, bpp, true, true, 7);
        CFaceImage image(source);
        ASSERT_TRUE(image.Mirror() && image.Mirror());
        EXPECT_TRUE(Identical(image, source)) << "Mirror twice " << bpp;
        ASSERT_TRUE(image.Flip() && image.Flip());
        EXPECT_TRUE(Identical(image, source)) << "Flip twice " << bpp;
        // Four right turns bring both the pixels and the swapped sides back to the start.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(image.RotateRight());
        EXPECT_TRUE(Identical(image, source)) << "RotateRight four times " << bpp;
        ASSERT_TRUE(image.RotateLeft() && image.RotateRight());
        EXPECT_TRUE(Identical(image, source)) << "RotateLeft then RotateRight " << bpp;
        CFaceImage half, both(source);
        // Rotate180 with a destination is called on a temporary copy, so half receives the result
        // and source is left as it was.
        ASSERT_TRUE(CFaceImage(source).Rotate180(&half));
        ASSERT_TRUE(both.Mirror() && both.Flip());
        EXPECT_TRUE(Identical(half, both)) << "Rotate180 is Mirror and Flip " << bpp;
    }
}

TEST(ImageTurn, DestinationLeavesTheSourceAlone)
{
    const CFaceImage source = RandomPicture(9, 4, 24);
    CFaceImage image(source), turned;
    // With a destination the turn goes into turned and image must stay byte-identical; the 9 x 4
    // source gives a result 4 wide.
    ASSERT_TRUE(image.RotateLeft(&turned));
    EXPECT_TRUE(Identical(image, source));
    EXPECT_EQ(turned.GetWidth(), 4);
    CFaceImage empty;
    // A picture never created has nothing to turn: the call fails and leaves a non-empty error
    // text.
    EXPECT_FALSE(empty.Mirror());
    EXPECT_STRNE(empty.GetLastError(), "");
}

TEST(ImageTurn, LargePicturesTurnAlikeOnAnyNumberOfThreads)
{
    // Odd sides, 1001 x 777, keep rows from dividing evenly; one side-swapping turn and one mirror
    // are checked.
    ExpectSameOnAnyThreadCount(RandomPicture(1001, 777, 24, true),
                               {[](CFaceImage& i) { return i.RotateRight(); }, [](CFaceImage& i) { return i.Mirror(); }});
}
