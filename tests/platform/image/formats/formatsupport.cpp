/*
 * Helpers shared by the format tests. They make known test pictures and encode or decode them in
 * memory, compare two images either exactly (Difference) or by peak signal-to-noise ratio (Psnr),
 * and read or write raw files. ReadPicture loads a file through Load or through the preview
 * loader. ExpectLoadsLikeItsTwin combines these: it writes a file and its twin to the temporary
 * directory, reads both each way, and requires the same pixels and alpha.
 */
#include "tests/platform/image/formats/formatsupport.h"
#include "platform/image/previewload.h"
#include "tests/support/testtempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace formattest {

CFaceImage MakePicture(int bpp, bool alpha, bool grey)
{
    // 29 is not a multiple of 2 or 8, so packed 1- and 4-bit rows end partway through a byte.
    const int w = 29, h = 19;
    CFaceImage image;
    image.Create(w, h, bpp);
    if (bpp == 1) {
        image.SetPaletteColor(0, {0, 0, 0, 0});
        image.SetPaletteColor(1, {255, 255, 255, 0});
    } else if (bpp <= 8 && !grey) {
        // Entry i is (i*37, 255 - i*11, i*89), taken mod 256: i = 2 gives (74, 233, 178), and i =
        // 3 gives a blue of 267 mod 256 = 11.
        for (int i = 0; i < (1 << bpp); ++i)
            image.SetPaletteColor(std::uint8_t(i), {std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 89), 0});
    } else if (grey) {
        image.SetGrayPalette();
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (bpp <= 8) {
                std::uint8_t* row = image.GetBits(y);
                // The index wraps at the palette size; at 8 bits, x = 2 and y = 1 give 14 + 3 + 2
                // = 19.
                const int index = (x * 7 + y * 3 + x * y) % (1 << bpp);
                if (bpp == 8)
                    row[x] = std::uint8_t(index);
                else if (bpp == 4)
                    row[x / 2] |= std::uint8_t(index << (x % 2 ? 0 : 4));
                else
                    row[x / 8] |= std::uint8_t(index << (7 - x % 8));
            } else {
                // The largest channel values are 28*9 = 252 and 18*13 = 234, so neither wraps.
                image.SetPixelColor(x, y, {std::uint8_t(x * 9), std::uint8_t(y * 13), std::uint8_t((x ^ y) * 5), 0});
            }
        }
    }
    if (alpha) {
        image.AlphaCreate();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.AlphaSet(x, y, std::uint8_t(x * 255 / (w - 1) * (y % 3 ? 1 : 0)));
    }
    return image;
}

CFaceImage MakeSmoothPicture(int width, int height)
{
    CFaceImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, y, {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                                       std::uint8_t(128 + 100 * std::sin(x * 0.05 + y * 0.03)), 0});
    return image;
}

Bytes EncodeToBytes(CFaceImage& image, int type)
{
    CImageMemFile mem;
    mem.Open();
    // A failed encode returns no bytes, which callers take as failure.
    if (!image.Encode(&mem, type))
        return {};
    const std::uint8_t* p = mem.GetBuffer(false);
    return Bytes(p, p + mem.Size());
}

bool DecodeBytes(CFaceImage& image, const Bytes& data, int type)
{
    return image.Decode(data.data(), data.size(), type);
}

std::string Difference(const CFaceImage& a, const CFaceImage& b, bool checkAlpha)
{
    // A size difference is reported instead of any pixel.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return "size " + std::to_string(a.GetWidth()) + "x" + std::to_string(a.GetHeight()) + " vs " +
               std::to_string(b.GetWidth()) + "x" + std::to_string(b.GetHeight());
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            // A missing alpha channel reads as 255, so an opaque image matches one with no alpha
            // channel.
            const int pa = a.AlphaIsValid() ? a.AlphaGet(x, y) : 255, qa = b.AlphaIsValid() ? b.AlphaGet(x, y) : 255;
            // Returns the first differing pixel in row order, or an empty string when the images
            // match.
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue || (checkAlpha && pa != qa)) {
                char text[160];
                std::snprintf(text, sizeof text, "pixel (%d, %d): %d,%d,%d,%d vs %d,%d,%d,%d", x, y, p.rgbRed,
                              p.rgbGreen, p.rgbBlue, pa, q.rgbRed, q.rgbGreen, q.rgbBlue, qa);
                return text;
            }
        }
    }
    return {};
}

double Psnr(const CFaceImage& a, const CFaceImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            for (const int d : {p.rgbRed - q.rgbRed, p.rgbGreen - q.rgbGreen, p.rgbBlue - q.rgbBlue})
                sum += double(d) * d;
        }
    }
    // Mean squared error over three channels; identical images give 99 instead of infinity. Every
    // channel off by 1 gives mse 1 and about 48.13 dB.
    const double mse = sum / (3.0 * a.GetWidth() * a.GetHeight());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // An unreadable file yields no bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteFile(const std::string& path, const Bytes& data)
{
    // If the file cannot be opened nothing is written, but the path is still returned so that
    // calls can nest.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    return path;
}

std::string ReadPicture(const std::string& path, int side, CFaceImage& image)
{
    // Side 0 means Load; any other side goes through the preview loader at that size. The error
    // text is returned, or an empty string on success.
    if (side == 0) return image.Load(path.c_str()) ? "" : image.GetLastError();
    PreviewPicture preview;
    if (!LoadPreviewPicture(path.c_str(), side, preview)) return preview.image.GetLastError();
    image = std::move(preview.image);
    return "";
}

void ExpectLoadsLikeItsTwin(const Bytes& file, const Bytes& twin, const std::string& extension)
{
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(twin.empty());
    const std::string path = WriteFile(TestTempDir() + "/file" + extension, file);
    const std::string twinPath = WriteFile(TestTempDir() + "/twin" + extension, twin);
    // Each side in kReadSides is tried, 0 reading through Load and any other through the preview.
    for (const int side : kReadSides) {
        SCOPED_TRACE(side ? "through the preview" : "through Load");
        CFaceImage got, want;
        // The twin must load, since its reading is the standard the file is held to.
        ASSERT_EQ(ReadPicture(twinPath, side, want), "");
        const std::string error = ReadPicture(path, side, got);
        EXPECT_EQ(error, "");
        if (error.empty()) {
            // Pixels are compared only after a clean load, alpha included.
            EXPECT_EQ(Difference(got, want, true), "");
        }
    }
}

std::string FixturePath(const std::string& name) { return std::string(ORVANE_SOURCE_DIR) + "/tests/platform/image/fixtures/" + name; }

} // namespace formattest
