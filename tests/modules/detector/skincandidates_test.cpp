/*
 * Checks the skin-candidate search on synthetic pictures. Picture holds top-row-first RGBQUAD
 * pixels and Square paints skin squares into it. Find then hands the rows to FindSkinCandidates
 * and returns its boxes and densities. The tests pin the smallest square that yields a candidate,
 * the two-pixel inset of the found box, the order SortCandidates gives, how AddCandidate merges
 * nearly coinciding boxes, and the coverage fractions RectOverlap reports. Boxes and densities are
 * parallel vectors, and AddCandidate must keep them the same length.
 */
#include "modules/detector/rectoverlap.h"
#include "modules/detector/skincandidates.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// kBlue is the background the tests treat as no skin: a square under 24 pixels on it yields no box
// at all.
constexpr RGBQUAD kSkin{150, 172, 224, 0};  // blue, green, red
constexpr RGBQUAD kBlue{255, 0, 0, 0};

// A picture of pixels, top row first.
struct Picture {
    int width, height;
    std::vector<RGBQUAD> pixels;
    // Row pointers into pixels. Find rebuilds them before each search, and they stay valid only
    // while pixels is not resized.
    std::vector<const RGBQUAD*> rows;
    Picture(int w, int h, RGBQUAD fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // Clips to the picture, so a square with a negative origin paints only its visible part:
    // Square(-5, -5, 40) paints columns and rows 0 to 34.
    void Square(int x0, int y0, int side, RGBQUAD c = kSkin)
    {
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
    }
    SkinCandidates Find()
    {
        rows.clear();
        // FindSkinCandidates reads the picture through these row pointers, with row 0 at the top.
        for (int y = 0; y < height; ++y) rows.push_back(&pixels[static_cast<size_t>(y) * width]);
        return FindSkinCandidates(rows.data(), width, height);
    }
};

}  // namespace

TEST(SkinCandidates, SquareSideDecidesWhetherItIsACandidate)
{
    // Sides 23 and 24 bracket the smallest square that still yields a candidate; 60 checks a large
    // one.
    const struct { int side; bool found; } cases[] = {{23, false}, {24, true}, {60, true}};
    for (const auto& c : cases) {
        Picture p(100, 90, kBlue);
        p.Square(11, 7, c.side);
        const SkinCandidates found = p.Find();
        if (!c.found) {
            EXPECT_TRUE(found.boxes.empty()) << c.side;
            continue;
        }
        ASSERT_EQ(found.boxes.size(), 1u) << c.side;
        // For side 24 the square covers columns 11 to 34 and rows 7 to 30, and the box is (13, 9,
        // 32, 28): two pixels in from the first and last painted column and row.
        EXPECT_EQ(found.boxes[0], CRect(13, 9, 11 + c.side - 3, 7 + c.side - 3)) << c.side;
        // Binarising and eroding cut the top-left corner pixel.
        EXPECT_GT(found.densities[0], 0.99f);
    }
}

TEST(SkinCandidates, SkinAtTheBorderIsCutTwoPixelsInside)
{
    Picture p(60, 50, kBlue);
    p.Square(-5, -5, 40);  // covers columns and rows 0..34
    const SkinCandidates found = p.Find();
    ASSERT_EQ(found.boxes.size(), 1u);
    // The same two-pixel inset holds at the picture edge: painted 0 to 34 gives 2 to 32.
    EXPECT_EQ(found.boxes[0], CRect(2, 2, 32, 32));
}

TEST(SkinCandidates, SortedByDensityThenSmallerAreaFirst)
{
    SkinCandidates c;
    // Three boxes tie at density 0.5, so area alone orders them: 20, then 25, then 40 on a side.
    c.boxes = {{0, 0, 40, 40}, {0, 0, 20, 20}, {0, 0, 30, 30}, {0, 0, 25, 25}};
    c.densities = {0.5f, 0.5f, 0.9f, 0.5f};
    SortCandidates(c);
    EXPECT_EQ(c.boxes, (std::vector<CRect>{{0, 0, 30, 30}, {0, 0, 20, 20}, {0, 0, 25, 25}, {0, 0, 40, 40}}));
    EXPECT_EQ(c.densities, (std::vector<float>{0.9f, 0.5f, 0.5f, 0.5f}));
}

TEST(SkinCandidates, NearlyCoincidingBoxesLeaveOne)
{
    const CRect kept(0, 0, 100, 100);
    const struct { CRect box; std::vector<CRect> result; } cases[] = {
        // 80 % of the new box inside the kept one: dropped.
        {{10, 0, 110, 100}, {kept}},
        // The kept box lies 80 % inside the new one, not the other way: replaced.
        {{0, 0, 100, 130}, {{0, 0, 100, 130}}},
        // Neither is covered enough: both stay.
        {{50, 50, 150, 150}, {kept, {50, 50, 150, 150}}},
        // Apart: both stay.
        {{200, 0, 300, 100}, {kept, {200, 0, 300, 100}}},
    };
    for (const auto& c : cases) {
        SkinCandidates out;
        // The kept box goes in first with density 0.5 and the new one with 0.7, so the density
        // shows which one survived.
        AddCandidate(out, kept, 0.5f);
        AddCandidate(out, c.box, 0.7f);
        EXPECT_EQ(out.boxes, c.result);
        EXPECT_EQ(out.densities.size(), out.boxes.size());
        // When the new box replaces the kept one, its density 0.7 must move with it rather than
        // the kept box's 0.5.
        if (c.result.size() == 1 && c.result[0] == c.box) {
            EXPECT_EQ(out.densities[0], 0.7f);
        }
    }
}

TEST(SkinCandidates, AHoleInsideARegionAddsNoSecondCandidate)
{
    // The hole's outline lies inside the outer box: its box is 100 % covered.
    Picture p(120, 120, kBlue);
    p.Square(10, 10, 80);
    // Paints a background-coloured 25-pixel hole inside the 80-pixel skin square.
    p.Square(40, 40, 25, kBlue);
    const SkinCandidates found = p.Find();
    ASSERT_EQ(found.boxes.size(), 1u);
    // The outer square is painted from 10 to 89, and the same two-pixel inset gives (12, 12, 87,
    // 87).
    EXPECT_EQ(found.boxes[0], CRect(12, 12, 87, 87));
    // Below 1 because the hole's pixels inside the box are not skin.
    EXPECT_LT(found.densities[0], 1.0f);
}

TEST(RectOverlap, TouchingRectanglesMeetWithNoCover)
{
    // Each case gives whether a and b meet and the fraction of each covered by the other. In the
    // fourth, a is 6 by 6 inside the 10 by 10 b, so a is fully covered and b is covered 36 of 100.
    const struct { CRect a, b; bool meet; float coverA, coverB; } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, 0, 0},
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false, -1, -1},
        {{0, 0, 10, 10}, {5, 0, 15, 10}, true, 0.5f, 0.5f},
        {{2, 2, 8, 8}, {0, 0, 10, 10}, true, 1.0f, 0.36f},
        {{0, 0, 10, 10}, {0, 0, 20, 5}, true, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that RectOverlap leaves both outputs untouched when the rectangles
        // do not meet, as the one-pixel-gap case expects.
        float a = -1, b = -1;
        EXPECT_EQ(RectOverlap(c.a, c.b, a, b), c.meet);
        EXPECT_FLOAT_EQ(a, c.coverA);
        EXPECT_FLOAT_EQ(b, c.coverB);
    }
}
