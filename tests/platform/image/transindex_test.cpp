// A transparent or pixel index past a file's colour table: dropped on
// reading, refused when handed to the kit, and never read past the palette
// by the operations that widen a palette picture.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/qtconvert.h"
#include "tests/platform/image/testpictures.h"

namespace {

// giflib's output callback: UserData is the vector handed to EGifOpen, and returning length
// reports every byte as written.
int AppendGif(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A 6 x 5 GIF whose colour table has `colours` entries and whose control
// block names `trans` as transparent; pixels cycle through the table.
std::vector<std::uint8_t> GifWithTransparency(int colours, int trans)
{
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendGif, &error);
    // Every failure returns an empty vector, which the test's ASSERT_FALSE on the file catches.
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(colours, nullptr);
    for (int i = 0; i < colours; ++i)
        map->Colors[i] = GifColorType{static_cast<GifByteType>(40 * i), 200, static_cast<GifByteType>(255 - 40 * i)};
    const int w = 6, h = 5;
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    // The block holds disposal, user-input flag, delay and transparent index; trans is written as
    // given, even when it lies past the table.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, trans};
    GifByteType ext[4];
    const size_t length = EGifGCBToExtension(&gcb, ext);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(w);
    for (int y = 0; y < h && ok; ++y) {
        // (x + y) % colours keeps every pixel inside the table, so only the transparent index can
        // lie outside it.
        for (int x = 0; x < w; ++x) line[x] = static_cast<GifPixelType>((x + y) % colours);
        ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
    }
    GifFreeMapObject(map);
    // EGifCloseFile runs before ok is tested, so the handle is closed even after an earlier
    // failure.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? bytes : std::vector<std::uint8_t>{};
}

// Bytes are appended little-endian: 0x0102 with 2 bytes appends 02, then 01.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 4 x 2 8-bit BMP that uses 2 colours while its pixels name index 200.
std::vector<std::uint8_t> BmpWithIndicesPastItsColours()
{
    std::vector<std::uint8_t> b = {'B', 'M'};
    // A 14-byte file header, a 40-byte info header and two 4-byte palette entries put the pixels
    // at 62. Four 1-byte pixels fill a row to its 4-byte boundary, so two rows add 8 for a total
    // of 70.
    const std::uint32_t offset = 14 + 40 + 2 * 4, size = offset + 2 * 4;
    PutLE(b, size, 4);
    PutLE(b, 0, 4);
    PutLE(b, offset, 4);
    PutLE(b, 40, 4);
    PutLE(b, 4, 4);  // width
    PutLE(b, 2, 4);  // height
    // One plane, 8 bits per pixel.
    PutLE(b, 1, 2);
    PutLE(b, 8, 2);
    PutLE(b, 0, 4);  // no compression
    // Pixel data size in bytes, then the two resolution fields.
    PutLE(b, 8, 4);
    PutLE(b, 2835, 4);
    PutLE(b, 2835, 4);
    PutLE(b, 2, 4);  // colours used
    // Important colours, then the two palette entries.
    PutLE(b, 2, 4);
    PutLE(b, 0x000000FF, 4);
    PutLE(b, 0x0000FF00, 4);
    // Two rows of four pixels; 200 and 255 both name entries past the two the file declares.
    for (std::uint8_t p : {0, 1, 200, 255, 200, 1, 0, 255}) b.push_back(p);
    return b;
}

struct Widening {
    const char* what;
    std::function<bool(CFaceImage&)> run;
};

// The weights sum to 1, so a flat area keeps its value.
const std::int32_t kSharpen[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};

// Operations that read the colours of a palette picture, most of them widening it.
const std::vector<Widening>& WideningOperations()
{
    // Built once on first use and shared by every RunEveryWidening call. Each entry returns
    // whether its operation succeeded; the last two count a non-empty result as success.
    static const std::vector<Widening> operations = {
        {"IncreaseBpp 4", [](CFaceImage& i) { return i.IncreaseBpp(4); }},
        {"IncreaseBpp 8", [](CFaceImage& i) { return i.IncreaseBpp(8); }},
        {"IncreaseBpp 24", [](CFaceImage& i) { return i.IncreaseBpp(24); }},
        {"GrayScale", [](CFaceImage& i) { return i.GrayScale(); }},
        {"Median", [](CFaceImage& i) { return i.Median(3); }},
        {"Erode", [](CFaceImage& i) { return i.Erode(3); }},
        {"Dilate", [](CFaceImage& i) { return i.Dilate(3); }},
        {"Edge", [](CFaceImage& i) { return i.Edge(3); }},
        {"Contour", [](CFaceImage& i) { return i.Contour(); }},
        {"Filter", [](CFaceImage& i) { return i.Filter(kSharpen, 3, 1, 0); }},
        {"Noise", [](CFaceImage& i) { return i.Noise(20); }},
        {"Rotate2", [](CFaceImage& i) { return i.Rotate2(17.0); }},
        {"Resample2 shrink", [](CFaceImage& i) { return i.Resample2(3, 2, 5, 5); }},
        {"Resample2 grow", [](CFaceImage& i) { return i.Resample2(13, 11, 6, 3); }},
        {"Resample bilinear", [](CFaceImage& i) { return i.Resample(9, 9, 0); }},
        {"Resample spline", [](CFaceImage& i) { return i.Resample(9, 9, 2); }},
        {"Skew", [](CFaceImage& i) { return i.Skew(0.3, 0.1, 1, 1, true); }},
        {"CropRotatedRectangle", [](CFaceImage& i) { return i.CropRotatedRectangle(1, 1, 3, 3, 0.4); }},
        {"CircleTransform", [](CFaceImage& i) { return i.CircleTransform(2, 0, 50); }},
        {"Repair", [](CFaceImage& i) { return i.Repair(0.2f, 1, 1); }},
        {"Mix", [](CFaceImage& i) { return i.Mix(MakeGradient(4, 4), CFaceImage::OpScreen, 1, 1); }},
        {"Light", [](CFaceImage& i) { return i.Light(10, 10); }},
        {"AlphaStrip", [](CFaceImage& i) { return i.AlphaStrip(); }},
        {"ToQImage", [](CFaceImage& i) { return !ToQImage(i).isNull(); }},
        {"DIB", [](CFaceImage& i) { return !i.GetDIB().empty(); }},
    };
    return operations;
}

// The transparent index of a palette picture names one of its entries.
::testing::AssertionResult TransInPalette(const CFaceImage& image)
{
    const long t = image.GetTransIndex();
    // Pictures above 8 bits pass with any index. A palette picture passes when t is below its
    // colour count, which includes -1.
    if (image.GetBpp() > 8 || t < image.GetNumColors()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "index " << t << " of " << image.GetNumColors() << " colours";
}

void RunEveryWidening(const CFaceImage& source, const std::string& name)
{
    for (const Widening& op : WideningOperations()) {
        SCOPED_TRACE(name + ", " + op.what);
        // Each operation gets a fresh copy, so every one starts from the same source.
        CFaceImage image(source);
        EXPECT_TRUE(op.run(image)) << image.GetLastError();
        // After each operation, a kept transparent index must still name a palette entry.
        EXPECT_TRUE(TransInPalette(image));
    }
}

}  // namespace

TEST(ImageTransparentIndex, AnIndexPastTheColourTableIsDroppedAndNeverRead)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int bpp;
        long trans;  // the transparent index the picture keeps
    };
    // Two colours decode to 1 bit, and 8 or 16 colours to 4 bits. Only index 1 of a 2-colour table
    // lies inside it and is kept.
    const Case cases[] = {
        {"gif 2 colours, index 200", GifWithTransparency(2, 200), 1, -1},
        {"gif 2 colours, index 2", GifWithTransparency(2, 2), 1, -1},
        {"gif 8 colours, index 9", GifWithTransparency(8, 9), 4, -1},
        {"gif 16 colours, index 255", GifWithTransparency(16, 255), 4, -1},
        {"gif 2 colours, index 1", GifWithTransparency(2, 1), 1, 1},
        {"bmp 2 colours used, pixels 200", BmpWithIndicesPastItsColours(), 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        CFaceImage image;
        // FORMAT_UNKNOWN is passed for both the GIF and the BMP bytes, so Decode tells them apart
        // itself.
        ASSERT_TRUE(image.Decode(c.file.data(), c.file.size(), FORMAT_UNKNOWN)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetTransIndex(), c.trans);
        RunEveryWidening(image, c.name);
        // The same operations run again with an alpha channel added.
        image.AlphaCreate();
        RunEveryWidening(image, std::string(c.name) + " with alpha");
    }
}

TEST(ImageTransparentIndex, TheKitRefusesAnIndexItsPaletteLacks)
{
    struct Case {
        int bpp;
        long index;
        long kept;
    };
    // An index inside 2^bpp entries is kept (1, 15, 255); one past them or negative reads back as
    // -1. 24 bits keep 200 but refuse 256.
    const Case cases[] = {
        {1, 200, -1}, {1, 2, -1}, {1, 1, 1},       {4, 16, -1}, {4, 15, 15},  {8, 255, 255},
        {8, 256, -1}, {8, -2, -1}, {24, 200, 200}, {24, 256, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bpp " + std::to_string(c.bpp) + ", index " + std::to_string(c.index));
        // MakeIndexed fills all 2^bpp entries, so the palette size equals 1 << bpp.
        CFaceImage image = c.bpp == 24 ? MakeGradient(7, 5) : MakeIndexed(7, 5, c.bpp);
        image.SetTransIndex(c.index);
        EXPECT_EQ(image.GetTransIndex(), c.kept);
        RunEveryWidening(image, "handed index");
    }
}
