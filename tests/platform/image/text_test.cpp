// DrawStringEx: where the text stamp lands, its background box and its refusals.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/image/faceimage.h"
#include "tests/platform/image/testpictures.h"

namespace {

CFaceImage Black(int w, int h)
{
    CFaceImage image;
    image.Create(w, h, 24);
    return image;
}

CFaceImage::tagTextInfo Settings(const char* text, long align, bool background)
{
    CFaceImage::tagTextInfo info;
    CFaceImage().InitTextInfo(&info);
    std::strcpy(info.text, text);
    std::strcpy(info.lfont.lfFaceName, "DejaVu Sans");
    info.lfont.lfHeight = -20;
    info.fcolor = RGB(255, 255, 255);
    info.align = align;
    info.opaque = background ? 1 : 0;
    info.bcolor = RGB(0, 0, 200);
    info.b_round = 0;
    return info;
}

// Bounding box of the pixels that differ from black, in rows from the top.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

Box Changed(const CFaceImage& image)
{
    Box b;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!(image.GetPixelColor(x, y, false) == RGBQUAD{})) {
                const int row = image.GetHeight() - 1 - y;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, row);
                b.bottom = std::max(b.bottom, row);
            }
    return b;
}

}  // namespace

TEST(ImageText, AlignmentPlacesTheTextAroundX)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QStringLiteral("Hello"));
    struct Case {
        long align;
        int expectLeft;  // where the text's advance box starts
    };
    const Case cases[] = {{0, 100}, {1, 100 - advance / 2}, {2, 100 - advance}, {7, 100 - advance / 2}};
    for (const Case& c : cases) {
        CFaceImage image = Black(300, 80);
        const auto info = Settings("Hello", c.align, false);
        ASSERT_TRUE(image.DrawStringEx(100, 30, &info)) << image.GetLastError();
        const Box b = Changed(image);
        ASSERT_FALSE(b.Empty()) << c.align;
        EXPECT_GE(b.left, c.expectLeft - 1) << c.align;
        EXPECT_LE(b.right, c.expectLeft + advance + 1) << c.align;
        EXPECT_GE(b.top, 30) << c.align;  // the top edge is at row 30 from the top
        EXPECT_LE(b.bottom, 30 + metrics.height()) << c.align;
    }
    // Two lines take two line heights.
    CFaceImage two = Black(300, 120);
    const auto info = Settings("Hello\r\nWorld", 0, false);
    ASSERT_TRUE(two.DrawStringEx(10, 10, &info));
    const Box b = Changed(two);
    EXPECT_GT(b.bottom, 10 + metrics.height());
    EXPECT_LE(b.bottom, 10 + 2 * metrics.height());
}

TEST(ImageText, BackgroundBoxBlendsByItsTransparency)
{
    for (float transparency : {0.0f, 0.5f}) {
        CFaceImage image = Black(200, 80);
        auto info = Settings("Hi", 0, true);
        info.b_opacity = transparency;
        ASSERT_TRUE(image.DrawStringEx(20, 10, &info));
        // Just inside the box's top-left corner: background only.
        const RGBQUAD c = image.GetPixelColor(21, 80 - 1 - 11);
        EXPECT_NEAR(c.rgbBlue, 200 * (1.0 - transparency), 1) << transparency;
        EXPECT_EQ(c.rgbRed, 0);
        EXPECT_EQ(image.GetPixelColor(19, 80 - 1 - 11), RGBQUAD{});  // left of the box
    }
    // Round corners leave the very corner pixel alone.
    CFaceImage round = Black(200, 80);
    auto info = Settings("Hi", 0, true);
    info.b_round = 50;
    ASSERT_TRUE(round.DrawStringEx(20, 10, &info));
    EXPECT_EQ(round.GetPixelColor(20, 80 - 1 - 10), RGBQUAD{});
}

TEST(ImageText, PalettePicturesAlphaAndClipping)
{
    CFaceImage indexed = MakeIndexed(120, 40, 4);
    indexed.AlphaCreate();
    indexed.AlphaSet(0);
    const auto info = Settings("Hi", 0, true);
    ASSERT_TRUE(indexed.DrawStringEx(5, 5, &info, true));
    EXPECT_EQ(indexed.GetBpp(), 24);
    EXPECT_EQ(indexed.AlphaGet(7, 40 - 1 - 7), 255);  // under the box
    EXPECT_EQ(indexed.AlphaGet(110, 2), 0);            // elsewhere as it was
    // Partly or wholly outside: drawn where it overlaps, never out of bounds.
    for (long pos : {-15L, 115L, 100000L, -100000L, std::numeric_limits<long>::max() / 2}) {
        CFaceImage image = Black(120, 40);
        ASSERT_TRUE(image.DrawStringEx(pos, pos, &info)) << pos;
    }
    // Positions at the ends of long and any font height: nothing drawn off
    // the picture, and no sum overflows on the way (every alignment).
    constexpr long kMin = std::numeric_limits<long>::min(), kMax = std::numeric_limits<long>::max();
    for (long align : {0L, 1L, 2L})
        for (int height : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -20})
            for (long pos : {kMin, kMin + 1, kMax, kMax - 1}) {
                SCOPED_TRACE("align " + std::to_string(align) + ", height " + std::to_string(height) + ", at " +
                             std::to_string(pos));
                auto far = Settings("Far\nlines", align, true);
                far.lfont.lfHeight = height;
                CFaceImage image = Black(120, 40);
                ASSERT_TRUE(image.DrawStringEx(pos, 5, &far));
                ASSERT_TRUE(image.DrawStringEx(5, pos, &far));
                ASSERT_TRUE(image.DrawStringEx(pos, pos, &far));
                EXPECT_TRUE(Changed(image).Empty());
            }
    // The largest font still draws where it is put (its box covers the picture).
    auto big = Settings("W", 0, true);
    big.lfont.lfHeight = std::numeric_limits<int>::min();
    CFaceImage image = Black(120, 40);
    ASSERT_TRUE(image.DrawStringEx(0, 0, &big));
    EXPECT_FALSE(Changed(image).Empty());
}

TEST(ImageText, RefusalsLeaveThePictureAlone)
{
    CFaceImage image = MakeGradient(50, 20);
    const CFaceImage before(image);
    auto info = Settings("x", 1, true);
    info.b_opacity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(image.DrawStringEx(3, 3, &info));
    info.b_opacity = 1.5f;
    EXPECT_FALSE(image.DrawStringEx(3, 3, &info));
    EXPECT_FALSE(image.DrawStringEx(3, 3, nullptr));
    EXPECT_STRNE(image.GetLastError(), "");
    EXPECT_TRUE(SamePixels(image, before));
    CFaceImage empty;
    info.b_opacity = 0;
    EXPECT_FALSE(empty.DrawStringEx(0, 0, &info));
    // A text that fills the record without its terminating zero is cut at 4095 bytes.
    std::memset(info.text, 'w', sizeof info.text);
    EXPECT_TRUE(image.DrawStringEx(0, 0, &info));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
