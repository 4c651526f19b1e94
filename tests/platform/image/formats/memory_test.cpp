// Decoders under memory pressure: decompression bombs, allocation failures
// and declared sizes beyond the pixel cap. Each decode runs in a child
// process, most with a limited address space.
#include "tests/platform/image/formats/decodechild.h"
#include "tests/platform/image/formats/declaredtiff.h"
#include "tests/platform/image/formats/formatsupport.h"
#include "tests/platform/image/formats/libtiffpage.h"
#include "platform/image/codecs/rawcodecs.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cctype>
#include <string>
#include <zlib.h>

using namespace formattest;

namespace {

// Sanitizers reserve terabytes of address space: no limit can be set there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitsWork = false;
#else
constexpr bool kLimitsWork = true;
#endif
#else
constexpr bool kLimitsWork = true;
#endif

void PutU16(Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); }
void PutU32(Bytes& b, std::uint32_t v)
{
    PutU16(b, v >> 16);
    PutU16(b, v & 0xFFFF);
}

// A JPEG 2000 code stream of one 8-bit grey component in `tiles` horizontal
// strips, every code block empty: a few bytes per tile whatever its size.
Bytes EmptyCodeStream(std::uint32_t width, std::uint32_t height, std::uint32_t tiles)
{
    const int levels = 5;
    Bytes b;
    PutU16(b, 0xFF4F);  // SOC
    PutU16(b, 0xFF51);  // SIZ
    PutU16(b, 41);
    PutU16(b, 0);
    for (std::uint32_t v : {width, height, 0u, 0u, width, (height + tiles - 1) / tiles, 0u, 0u}) PutU32(b, v);
    PutU16(b, 1);
    b.insert(b.end(), {7, 1, 1});
    PutU16(b, 0xFF52);  // COD: one layer, 5/3 wavelet, 64 x 64 code blocks
    PutU16(b, 12);
    b.insert(b.end(), {0, 0});
    PutU16(b, 1);
    b.insert(b.end(), {0, std::uint8_t(levels), 4, 4, 0, 1});
    PutU16(b, 0xFF5C);  // QCD: no quantisation
    PutU16(b, 3 + 3 * levels + 1);
    b.push_back(0x40);
    for (int band = 0; band < 3 * levels + 1; ++band) b.push_back(std::uint8_t(9 << 3));
    for (std::uint32_t t = 0; t < tiles; ++t) {
        PutU16(b, 0xFF90);  // SOT
        PutU16(b, 10);
        PutU16(b, t);
        PutU32(b, 12 + 2 + levels + 1);
        b.insert(b.end(), {0, 1});
        PutU16(b, 0xFF93);                            // SOD
        b.insert(b.end(), size_t(levels + 1), 0x00);  // one empty packet per resolution
    }
    PutU16(b, 0xFFD9);  // EOC
    return b;
}

void PutChunk(Bytes& png, const char* type, const Bytes& body)
{
    PutU32(png, std::uint32_t(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutU32(png, std::uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// The signature and header of a PNG (colour type 0 grey, 2 RGB, 3 palette, 6 RGBA).
Bytes PngHeader(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, bool interlaced)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutU32(header, width);
    PutU32(header, height);
    header.insert(header.end(), {std::uint8_t(bitDepth), std::uint8_t(colourType), 0, 0, std::uint8_t(interlaced)});
    PutChunk(png, "IHDR", header);
    return png;
}

// A PNG of side x side black pixels, made row by row (pass by pass when
// interlaced) so that the test never holds the picture; zlib level 9
// compresses it about 1028:1.
Bytes BlackPng(std::uint32_t side, int colourType, int level = 1, bool interlaced = false)
{
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : 4;
    // First column and row, and steps, of each pass (Adam7), or of the one pass.
    static const std::uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const std::uint32_t kWhole[1][4] = {{0, 0, 1, 1}};
    Bytes png = PngHeader(side, side, 8, colourType, interlaced);
    Bytes row(1 + size_t(side) * channels, 0), idat(1 << 20);
    Bytes compressed;
    z_stream z{};
    deflateInit(&z, level);
    const auto put = [&](size_t bytes, int flush) {
        z.next_in = row.data();
        z.avail_in = uInt(bytes);
        do {
            z.next_out = idat.data();
            z.avail_out = uInt(idat.size());
            deflate(&z, flush);
            compressed.insert(compressed.end(), idat.data(), idat.data() + (idat.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const std::uint32_t* p = interlaced ? kAdam7[pass] : kWhole[pass];
        const std::uint32_t columns = side > p[0] ? (side - p[0] + p[2] - 1) / p[2] : 0;
        const std::uint32_t rows = side > p[1] ? (side - p[1] + p[3] - 1) / p[3] : 0;
        for (std::uint32_t y = 0; columns && y < rows; ++y) put(1 + size_t(columns) * channels, Z_NO_FLUSH);
    }
    put(0, Z_FINISH);
    deflateEnd(&z);
    PutChunk(png, "IDAT", compressed);
    PutChunk(png, "IEND", {});
    return png;
}

// A PNG that declares a size and holds a few bytes of pixels: 68 bytes.
Bytes DeclaredPng(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, bool interlaced)
{
    Bytes png = PngHeader(width, height, bitDepth, colourType, interlaced);
    const Bytes zeros(16, 0);
    Bytes idat(64);
    uLongf length = uLongf(idat.size());
    compress(idat.data(), &length, zeros.data(), uLong(zeros.size()));
    idat.resize(length);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});
    return png;
}

// An icon file whose one entry is the given PNG.
Bytes IconOf(const Bytes& png)
{
    Bytes ico = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    PutU32LE(ico, std::uint32_t(png.size()));
    PutU32LE(ico, std::uint32_t(ico.size() + 4));
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

// A JPEG whose frame header declares width x height.
Bytes DeclaredJpeg(std::uint16_t width, std::uint16_t height)
{
    CFaceImage small = MakeSmoothPicture(16, 16);
    Bytes jpg = EncodeToBytes(small, FORMAT_JPG);
    for (size_t i = 0; i + 8 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            jpg[i + 5] = std::uint8_t(height >> 8);
            jpg[i + 6] = std::uint8_t(height);
            jpg[i + 7] = std::uint8_t(width >> 8);
            jpg[i + 8] = std::uint8_t(width);
            break;
        }
    return jpg;
}

// A GIF whose logical screen is width x height.
Bytes DeclaredGif(std::uint16_t width, std::uint16_t height)
{
    CFaceImage small = MakePicture(8, false);
    Bytes gif = EncodeToBytes(small, FORMAT_GIF);
    gif[6] = std::uint8_t(width);
    gif[7] = std::uint8_t(width >> 8);
    gif[8] = std::uint8_t(height);
    gif[9] = std::uint8_t(height >> 8);
    return gif;
}

// A TIFF of black pixels written by libtiff: strips of rowsPerStrip rows
// (or the layout's tiles), each plane after the other, every strip or tile
// at its compression's densest.
Bytes BlackTiff(const TiffLayout& t, std::uint32_t rowsPerStrip)
{
    return LibtiffPage(t, rowsPerStrip, [](std::uint32_t, std::uint32_t, std::uint16_t) { return 0u; });
}

// A BMP of nothing but its headers: 54 bytes that declare an uncompressed
// picture and where its pixels start.
Bytes DeclaredBmp(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t pixelsAt)
{
    Bytes bmp = {'B', 'M'};
    PutU32LE(bmp, 54);
    PutU32LE(bmp, 0);
    PutU32LE(bmp, pixelsAt);
    PutU32LE(bmp, 40);
    PutU32LE(bmp, std::uint32_t(width));
    PutU32LE(bmp, std::uint32_t(height));
    PutU16LE(bmp, 1);
    PutU16LE(bmp, bits);
    bmp.resize(54, 0);  // no compression, no sizes, no palette counts
    return bmp;
}

}  // namespace

TEST(DecompressionBombs, AreRefusedOrDecodedWithinOneGibibyteOfAddressSpace)
{
    if (!kLimitsWork) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

    // Whether a PNG of 16384 x 16384 pixels fits depends on its bytes per
    // pixel; what does not fit is refused before any of it is decoded.
    const struct {
        const char* what;
        Bytes data;
        int type;
        Outcome::Kind expected;
        const char* textHas;
    } cases[] = {
        // The stream builder is sound: a small picture of it decodes.
        {"code stream of 23 x 700 pixels", EmptyCodeStream(23, 700, 7), FORMAT_JPC, Outcome::Decoded, "23 x 700"},
        {"code stream of 23 x 9961540 pixels", EmptyCodeStream(23, 9961540, 7), FORMAT_JPC, Outcome::Refused,
         "far too short"},
        {"code stream of 23 x 2490385 pixels", EmptyCodeStream(23, 2490385, 7), FORMAT_JPC, Outcome::Refused,
         "far too short"},
        {"grey PNG of 16384 x 16384 pixels", BlackPng(16384, 0), FORMAT_PNG, Outcome::Decoded, "16384 x 16384"},
        {"RGBA PNG of 16384 x 16384 pixels", BlackPng(16384, 6), FORMAT_PNG, Outcome::Refused, "memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = DecodeInChild(c.data, c.type, {.limit = kGiB});
        EXPECT_EQ(outcome.kind, c.expected) << outcome.text;
        EXPECT_NE(outcome.text.find(c.textHas), std::string::npos) << outcome.text;
    }
}

TEST(DecoderAllocationFailures, EndInAClearErrorInEveryDecoder)
{
    if (!kLimitsWork) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    CFaceImage colour = MakeSmoothPicture(1500, 1100);
    CFaceImage grey(colour);
    ASSERT_TRUE(grey.GrayScale());
    CFaceImage palette(colour);
    ASSERT_TRUE(palette.DecreaseBpp(8, false));
    CFaceImage icon = MakeSmoothPicture(256, 256);
    const struct {
        const char* what;
        CFaceImage* picture;
        int type;
    } formats[] = {
        {"BMP", &colour, FORMAT_BMP}, {"GIF", &palette, FORMAT_GIF}, {"JPEG", &colour, FORMAT_JPG},
        {"PNG", &colour, FORMAT_PNG}, {"ICO", &icon, FORMAT_ICO},    {"TIFF", &colour, FORMAT_TIF},
        {"TGA", &colour, FORMAT_TGA}, {"PCX", &colour, FORMAT_PCX},  {"WBMP", &grey, FORMAT_WBMP},
        {"JP2", &colour, FORMAT_JP2}, {"JPC", &colour, FORMAT_JPC},  {"PGX", &grey, FORMAT_PGX},
        {"PNM", &colour, FORMAT_PNM}, {"RAS", &colour, FORMAT_RAS},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.what);
        const Bytes data = EncodeToBytes(*f.picture, f.type);
        ASSERT_FALSE(data.empty());
        // From no room at all to plenty: allocations fail at every stage of the decoder.
        int refused = 0, decoded = 0;
        for (std::uint64_t extraMiB : {0, 1, 4, 16, 64, 512}) {
            const Outcome outcome = DecodeInChild(data, f.type, {.limit = extraMiB << 20, .relative = true});
            ASSERT_NE(outcome.kind, Outcome::Died) << "with " << extraMiB << " MiB more";
            ASSERT_NE(outcome.kind, Outcome::RefusedWithoutReason) << "with " << extraMiB << " MiB more";
            if (outcome.kind == Outcome::Refused) {
                std::string lower = outcome.text;
                for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
                // OpenJPEG words it as tile data exceeding system limits.
                EXPECT_TRUE(lower.find("memory") != std::string::npos || lower.find("limits") != std::string::npos)
                    << outcome.text;
            }
            refused += outcome.kind == Outcome::Refused;
            decoded += outcome.kind == Outcome::Decoded;
        }
        EXPECT_GT(refused, 0) << "no allocation failed";
        EXPECT_GT(decoded, 0) << "never enough memory";
    }
}

TEST(DecoderAllocationFailures, LeaveNothingOfTheTiffReaderBehind)
{
    if (!kLimitsWork) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    // A small 16-bit grey picture in one uncompressed tile of 4096 x 4096:
    // the reader's maps are made before its buffer for the tile (32 MiB),
    // which 16 MiB more than the child takes at its start cannot hold.
    const Bytes tiff = BlackTiff({16, 16, 16, 1, false, COMPRESSION_NONE, 4096}, 0);
    ASSERT_FALSE(tiff.empty());
    const Outcome outcome =
        DecodeInChild(tiff, FORMAT_TIF, {.limit = 16 << 20, .relative = true, .route = "load", .again = true});
    EXPECT_EQ(outcome.kind, Outcome::Refused) << outcome.text;
    EXPECT_NE(outcome.text.find("memory"), std::string::npos) << outcome.text;
    EXPECT_EQ(outcome.heapLeftBehind, 0);
}

TEST(DeclaredSizes, BeyondThePixelCapAreRefusedBeforeTheyCostAnything)
{
    // Tiny files whose headers declare pictures past the cap: each is
    // refused before a decoder or its library sets up anything of that size.
    const struct {
        const char* what;
        Bytes data;
        int type;
    } cases[] = {
        {"grey interlaced PNG 2^30 x 1", DeclaredPng(1u << 30, 1, 8, 0, true), FORMAT_PNG},
        {"RGB PNG 2^28 x 2", DeclaredPng(1u << 28, 2, 8, 2, false), FORMAT_PNG},
        {"16-bit RGBA interlaced PNG 2^28 x 2", DeclaredPng(1u << 28, 2, 16, 6, true), FORMAT_PNG},
        {"grey PNG 1 x 2^30", DeclaredPng(1, 1u << 30, 8, 0, false), FORMAT_PNG},
        {"icon of a grey interlaced PNG 2^30 x 1", IconOf(DeclaredPng(1u << 30, 1, 8, 0, true)), FORMAT_ICO},
        {"icon of an RGB PNG 2^28 x 2", IconOf(DeclaredPng(1u << 28, 2, 8, 2, false)), FORMAT_ICO},
        {"TIFF 2^31-1 x 2^31-1", DeclaredTiff({0x7FFFFFFF, 0x7FFFFFFF}), FORMAT_TIF},
        {"TIFF 2^28 x 2", DeclaredTiff({1u << 28, 2}), FORMAT_TIF},
        {"JPEG 65500 x 65500", DeclaredJpeg(65500, 65500), FORMAT_JPG},
        {"GIF screen 65535 x 65535", DeclaredGif(65535, 65535), FORMAT_GIF},
        {"JPEG 2000 code stream 2^20 x 2^20", EmptyCodeStream(1u << 20, 1u << 20, 1), FORMAT_JPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefusedCheaply(c.data, c.type, "too large");
    }
}

TEST(DeclaredSizes, BeyondWhatTheirDataCanHoldAreRefusedBeforeTheyCostAnything)
{
    // Within the cap, but the file's data could not fill the picture even
    // at its coding's highest ratio (deflate 1032:1, LZW about 2700:1,
    // PackBits 64:1, none 1:1).
    const struct {
        const char* what;
        Bytes data;
        int type;
        const char* textHas;
    } cases[] = {
        {"grey PNG 1 x 2^28", DeclaredPng(1, 1u << 28, 8, 0, false), FORMAT_PNG, "Not enough image data"},
        {"16-bit RGBA PNG 2^28 x 1", DeclaredPng(1u << 28, 1, 16, 6, false), FORMAT_PNG, "Not enough image data"},
        {"RGBA interlaced PNG 16384 x 16384", DeclaredPng(16384, 16384, 8, 6, true), FORMAT_PNG,
         "Not enough image data"},
        {"icon of an RGBA interlaced PNG 16384 x 16384", IconOf(DeclaredPng(16384, 16384, 8, 6, true)), FORMAT_ICO,
         "Not enough image data"},
        {"16-bit grey TIFF 16384 x 16384", DeclaredTiff({16384, 16384, 16}), FORMAT_TIF, "truncated"},
        {"planar RGB TIFF 16384 x 16384", DeclaredTiff({16384, 16384, 8, 3, true}), FORMAT_TIF, "truncated"},
        {"16-bit planar RGB LZW TIFF 16384 x 16384",
         DeclaredTiff({16384, 16384, 16, 3, true, COMPRESSION_LZW}), FORMAT_TIF, "truncated"},
        {"16-bit grey Deflate TIFF 16384 x 16384",
         DeclaredTiff({16384, 16384, 16, 1, false, COMPRESSION_ADOBE_DEFLATE}), FORMAT_TIF, "truncated"},
        {"16-bit grey PackBits TIFF 16384 x 16384",
         DeclaredTiff({16384, 16384, 16, 1, false, COMPRESSION_PACKBITS}), FORMAT_TIF, "truncated"},
        {"RGB TIFF 16384 x 16384 in tiles of 4096",
         DeclaredTiff({16384, 16384, 8, 3, false, COMPRESSION_NONE, 4096}), FORMAT_TIF, "truncated"},
        {"BMP 16384 x 16384 whose pixels start past its end", DeclaredBmp(16384, 16384, 32, 0xFFFFFF00), FORMAT_BMP,
         "truncated pixel data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.data.size(), 1024u);
        ExpectRefusedCheaply(c.data, c.type, c.textHas);
    }
}

TEST(DeclaredSizes, FilesAsDenseAsTheirCodingAllowsStillLoad)
{
    // Each at (or near) its coding's highest ratio, or uncompressed with
    // strips and tiles cut short at the picture's edges: a bound too tight
    // for real files would refuse them.
    const struct {
        const char* what;
        Bytes data;
        int type;
        std::uint32_t width, height, bytesPerPixel;
        double atLeastRatio;  // of the decoded bytes to the file's
    } cases[] = {
        {"grey PNG at the cap", BlackPng(16384, 0, 9), FORMAT_PNG, 16384, 16384, 1, 1000},
        {"grey interlaced PNG", BlackPng(4096, 0, 9, true), FORMAT_PNG, 4096, 4096, 1, 1000},
        {"grey TIFF, one LZW strip", BlackTiff({4096, 4096, 8, 1, false, COMPRESSION_LZW}, 4096), FORMAT_TIF,
         4096, 4096, 1, 1000},
        {"grey TIFF, one Deflate strip", BlackTiff({4096, 4096, 8, 1, false, COMPRESSION_ADOBE_DEFLATE}, 4096),
         FORMAT_TIF, 4096, 4096, 1, 1000},
        {"grey TIFF, one PackBits strip", BlackTiff({4096, 4096, 8, 1, false, COMPRESSION_PACKBITS}, 4096),
         FORMAT_TIF, 4096, 4096, 1, 60},
        {"16-bit planar RGB TIFF, strips of 10 rows", BlackTiff({1000, 999, 16, 3, true, COMPRESSION_NONE}, 10),
         FORMAT_TIF, 1000, 999, 6, 0.99},
        {"RGB TIFF in tiles of 256", BlackTiff({1000, 999, 8, 3, false, COMPRESSION_NONE, 256}, 0), FORMAT_TIF,
         1000, 999, 3, 0.7},
        {"16-bit planar RGB TIFF, Deflate tiles of 256",
         BlackTiff({1000, 999, 16, 3, true, COMPRESSION_ADOBE_DEFLATE, 256}, 0), FORMAT_TIF, 1000, 999, 6, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.data.empty());
        const double decoded = double(c.width) * c.height * c.bytesPerPixel;
        EXPECT_GT(decoded / double(c.data.size()), c.atLeastRatio) << "the file is not that dense";
        const Outcome outcome = DecodeInChild(c.data, c.type, {.route = "load"});
        EXPECT_EQ(outcome.kind, Outcome::Decoded) << outcome.text;
        EXPECT_EQ(outcome.text, std::to_string(c.width) + " x " + std::to_string(c.height));
    }
}

TEST(DeclaredSizes, AJpegIsReadNoFurtherThanItsLastLine)
{
    // A complete picture whose end marker is missing, followed by 2 GiB of
    // zeros: nothing after its last line is needed.
    CFaceImage picture = MakeSmoothPicture(64, 24);
    Bytes jpg = EncodeToBytes(picture, FORMAT_JPG);
    ASSERT_GE(jpg.size(), 2u);
    ASSERT_EQ(jpg[jpg.size() - 2], 0xFF);
    ASSERT_EQ(jpg[jpg.size() - 1], 0xD9);
    jpg.resize(jpg.size() - 2);
    for (const char* route : {"load", "preview"}) {
        SCOPED_TRACE(std::string("through ") + route);
        const Outcome outcome = DecodeInChild(jpg, FORMAT_JPG, {.route = route, .sparseTail = std::uint64_t(2) << 30});
        EXPECT_EQ(outcome.kind, Outcome::Decoded) << outcome.text;
        EXPECT_EQ(outcome.text, "64 x 24");
        ExpectCheap(outcome);
    }
}
