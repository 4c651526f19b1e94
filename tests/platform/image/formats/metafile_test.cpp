// Windows and enhanced metafiles, built record by record.
#include "tests/platform/image/formats/formatsupport.h"

#include <gtest/gtest.h>

using namespace formattest;

namespace {

class Writer {
public:
    void U16(unsigned v) { m_bytes.push_back(Bytes::value_type(v)); m_bytes.push_back(Bytes::value_type(v >> 8)); }
    void U32(std::uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void Words(std::initializer_list<int> words) { for (const int w : words) U16(unsigned(w)); }
    void Dwords(std::initializer_list<std::int64_t> values) { for (const auto v : values) U32(std::uint32_t(v)); }
    // A WMF record: size in words, function, parameters.
    void Wmf(unsigned function, std::initializer_list<int> params)
    {
        U32(std::uint32_t(3 + params.size()));
        U16(function);
        Words(params);
    }
    // An EMF record: type, size in bytes, parameters.
    void Emf(std::uint32_t type, std::initializer_list<std::int64_t> params)
    {
        U32(type);
        U32(std::uint32_t(8 + 4 * params.size()));
        Dwords(params);
    }
    Bytes& bytes() { return m_bytes; }

private:
    Bytes m_bytes;
};

RGBQUAD ColourAt(const CFaceImage& image, int x, int yFromTop) { return image.GetPixelColor(x, image.GetHeight() - 1 - yFromTop, false); }

bool Near(RGBQUAD c, int r, int g, int b) { return std::abs(c.rgbRed - r) < 8 && std::abs(c.rgbGreen - g) < 8 && std::abs(c.rgbBlue - b) < 8; }

// A placeable 100 x 50 pixel (96 units an inch) WMF: a red rectangle without
// outline, a blue line, and a green polygon.
Bytes SampleWmf(bool placeable)
{
    Writer w;
    if (placeable) {
        w.U32(0x9AC6CDD7);
        w.Words({0, 0, 0, 100, 50, 96, 0, 0, 0});
    }
    w.Words({1, 9, 0x300, 0, 0, 3, 0, 0, 0});
    if (!placeable) {
        w.Wmf(0x020B, {0, 0});   // window origin
        w.Wmf(0x020C, {50, 100}); // window extent (y, x)
    }
    w.Wmf(0x02FC, {0, 0x00FF, 0x0000, 0});     // solid red brush -> slot 0
    w.Wmf(0x012D, {0});
    w.Wmf(0x02FA, {5, 0, 0, 0, 0});            // null pen -> slot 1
    w.Wmf(0x012D, {1});
    w.Wmf(0x041B, {40, 60, 10, 20});           // rectangle bottom, right, top, left
    w.Wmf(0x01F0, {1});                        // delete the null pen: slot 1 is free again
    w.Wmf(0x02FA, {0, 3, 0, 0x0000, 0x00FF});  // 3-unit blue pen -> slot 1
    w.Wmf(0x012D, {1});
    w.Wmf(0x0214, {45, 5});                    // move to (5, 45)
    w.Wmf(0x0213, {45, 95});                   // line to (95, 45)
    w.Wmf(0x02FC, {0, 0xFF00, 0x0000, 0});     // green brush -> slot 2
    w.Wmf(0x012D, {2});
    w.Wmf(0x0324, {3, 70, 5, 95, 5, 95, 30});  // triangle
    w.Wmf(0x0000, {});
    return w.bytes();
}

TEST(Metafile, WmfRecordsAreDrawnAtTheFilesSize)
{
    for (const bool placeable : {true, false}) {
        CFaceImage image;
        ASSERT_TRUE(DecodeBytes(image, SampleWmf(placeable), FORMAT_UNKNOWN)) << image.GetLastError();
        EXPECT_EQ(image.GetType(), FORMAT_WMF);
        ASSERT_EQ(image.GetWidth(), 100);
        ASSERT_EQ(image.GetHeight(), 50);
        EXPECT_TRUE(Near(ColourAt(image, 40, 25), 255, 0, 0)) << "rectangle";
        EXPECT_TRUE(Near(ColourAt(image, 5, 5), 255, 255, 255)) << "background";
        EXPECT_TRUE(Near(ColourAt(image, 50, 45), 0, 0, 255)) << "line";
        EXPECT_TRUE(Near(ColourAt(image, 90, 10), 0, 255, 0)) << "polygon";
        EXPECT_TRUE(Near(ColourAt(image, 75, 25), 255, 255, 255)) << "outside the polygon";
    }
}

// An EMF whose bounds are 0..79 x 0..39: a blue ellipse on a stock null pen,
// a stock black brush rectangle and a 16-bit polyline.
TEST(Metafile, EmfRecordsAreDrawnAtTheBoundsSize)
{
    Writer w;
    w.Dwords({1, 88, 0, 0, 79, 39, 0, 0, 2000, 1000});
    w.U32(0x464D4520); // " EMF"
    w.Dwords({0x10000, 0, 0, 3, 0, 0, 0, 1024, 768, 320, 240});
    w.Emf(39, {1, 0, 0xFF0000, 0});        // blue brush in slot 1
    w.Emf(37, {1});
    w.Emf(37, {0x80000008});               // stock null pen
    w.Emf(42, {0, 0, 40, 40});             // ellipse in the left half
    w.Emf(37, {0x80000004});               // stock black brush
    w.Emf(43, {50, 5, 75, 15});            // rectangle
    w.Emf(38, {2, 0, 3, 0, 0x0000FF});     // 3-unit red pen in slot 2
    w.Emf(37, {2});
    w.Emf(87, {0, 0, 0, 0, 2, 50 | (30 << 16), 78 | (30 << 16)}); // polyline16 (50,30)-(78,30)
    w.Emf(14, {0, 0, 0});
    CFaceImage image;
    ASSERT_TRUE(DecodeBytes(image, w.bytes(), FORMAT_UNKNOWN)) << image.GetLastError();
    EXPECT_EQ(image.GetType(), FORMAT_WMF);
    ASSERT_EQ(image.GetWidth(), 80);
    ASSERT_EQ(image.GetHeight(), 40);
    EXPECT_TRUE(Near(ColourAt(image, 20, 20), 0, 0, 255)) << "ellipse";
    EXPECT_TRUE(Near(ColourAt(image, 1, 1), 255, 255, 255)) << "outside the ellipse";
    EXPECT_TRUE(Near(ColourAt(image, 62, 10), 0, 0, 0)) << "rectangle";
    EXPECT_TRUE(Near(ColourAt(image, 64, 30), 255, 0, 0)) << "polyline";
}

TEST(Metafile, CannotBeWritten)
{
    CFaceImage image = MakePicture(24, false);
    CImageMemFile mem;
    mem.Open();
    EXPECT_FALSE(image.Encode(&mem, FORMAT_WMF));
    EXPECT_NE(std::string(image.GetLastError()), "");
}

} // namespace
