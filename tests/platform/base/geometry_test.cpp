/*
 * Tests CRect, CPoint and CSize in the convention where left and top lie inside a rectangle and
 * right and bottom are one past its edge, plus the COLORREF macros and RGBQUAD conversion.
 */
#include "platform/base/colour.h"
#include "platform/base/geometry.h"

#include <gtest/gtest.h>

TEST(CRect, RightAndBottomAreExclusive)
{
    const CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    const struct {
        CPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{29, 59}, true}, {{30, 20}, false}, {{10, 60}, false},
        {{9, 20}, false}, {{10, 19}, false}, {{20, 40}, true},
    };
    // (29, 59) is the last pixel inside; (30, 20) and (10, 60) lie on the exclusive edges and are
    // outside.
    for (const auto& c : cases) EXPECT_EQ(r.PtInRect(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
    EXPECT_TRUE(CRect(0, 0, 0, 5).IsRectEmpty());
    // A rectangle with right below left counts as empty.
    EXPECT_TRUE(CRect(5, 5, 4, 9).IsRectEmpty());
}

TEST(CRect, IntersectsAndUnites)
{
    CRect out;
    EXPECT_TRUE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
    EXPECT_EQ(out, CRect(5, 5, 10, 10));
    // Touching edges share no pixel.
    EXPECT_FALSE(out.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.UnionRect(CRect(0, 0, 2, 2), CRect(5, 6, 7, 8)));
    EXPECT_EQ(out, CRect(0, 0, 7, 8));
    // An empty rectangle adds nothing to a union.
    EXPECT_TRUE(out.UnionRect(CRect(), CRect(1, 1, 2, 2)));
    EXPECT_EQ(out, CRect(1, 1, 2, 2));
}

TEST(CRect, MovesAndNormalizes)
{
    // Left exceeds right and top exceeds bottom; normalizing swaps both pairs.
    CRect r(4, 8, 0, 2);
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(0, 2, 4, 8));
    r.OffsetRect(1, -2);
    EXPECT_EQ(r, CRect(1, 0, 5, 6));
    r.InflateRect(1, 2);
    // Each side moves out by dx or dy: 1..5 becomes 0..6 and 0..6 becomes -2..8.
    EXPECT_EQ(r, CRect(0, -2, 6, 8));
    EXPECT_EQ(CRect(CPoint(3, 4), CSize(5, 6)), CRect(3, 4, 8, 10));
}

TEST(Colour, RgbAndQuadRoundTrip)
{
    constexpr COLORREF red = RGB(255, 0, 0);
    // COLORREF keeps red in the low byte, so RGB(255, 0, 0) is 0x0000FF.
    static_assert(red == 0x0000FF);
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
    const RGBQUAD q = RGBtoRGBQUAD(RGB(10, 20, 30));
    EXPECT_EQ(q.rgbRed, 10);
    EXPECT_EQ(q.rgbBlue, 30);
    EXPECT_EQ(RGBQUADtoRGB(q), RGB(10, 20, 30));
}
