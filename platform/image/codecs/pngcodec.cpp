// PNG through libpng: every colour type and depth on input (16-bit samples
// are cut to 8), palettes with their transparency, grey, RGB, alpha.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/codecs/codectable.h"
#include "platform/image/greypalette.h"
#include "platform/image/picturefits.h"
#include "platform/image/pixelcap.h"

namespace {

// Given to libpng as both the error pointer and the I/O pointer. file is the source or sink, and
// error keeps libpng's last message so the caller can report it after the jump.
struct PngIo {
    CImageFile* file;
    char error[256];
};

void OnError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    // The message is cut to 255 characters. png_longjmp then returns control to the setjmp in
    // DecodePng or EncodePng, so this function never returns normally.
    std::snprintf(io->error, sizeof io->error, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

// Warnings are dropped so that they never end a decode or encode.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // A short read becomes png_error, which passes through OnError and jumps out. The caller then
    // reports "truncated file".
    if (io->file->Read(data, 1, length) != length) png_error(png, "truncated file");
}

void OnWrite(png_structp png, png_bytep data, size_t length)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // A short write jumps out the same way and is reported as "write error".
    if (io->file->Write(data, 1, length) != length) png_error(png, "write error");
}

void OnFlush(png_structp) {}

bool SniffPng(const std::uint8_t* head, size_t length)
{
    // This compares the full 8-byte PNG signature.
    return length >= 8 && png_sig_cmp(head, 0, 8) == 0;
}

// Bytes the image data inflates to: every row of every pass with its filter byte.
std::uint64_t FilteredBytes(png_uint_32 width, png_uint_32 height, std::uint64_t pixelBits, bool interlaced)
{
    const auto rows = [pixelBits](std::uint64_t columns, std::uint64_t count) {
        // Each row holds one filter byte plus ceil(columns * pixelBits / 8) bytes. For example,
        // width 10 with 24-bit pixels gives 31 bytes a row. An Adam7 pass with no columns or no
        // rows adds 0.
        return columns && count ? count * (1 + (columns * pixelBits + 7) / 8) : 0;
    };
    if (!interlaced) return rows(width, height);
    std::uint64_t total = 0;
    // Interlaced data is the sum of the seven Adam7 passes, each with its own filter bytes.
    for (int pass = 0; pass < 7; ++pass) total += rows(PNG_PASS_COLS(width, pass), PNG_PASS_ROWS(height, pass));
    return total;
}

// False, with the reason, when the rest of the stream cannot inflate to the
// picture's rows: libpng would set them up and find out only at the end.
bool DataCanFill(CImageFile& file, png_structp png, png_infop info, std::string& error)
{
    const long size = file.Size(), here = file.Tell();
    // When the file's size or position cannot be found, the check is skipped and reports that the
    // data can fill the rows.
    if (size < 0 || here < 0) return true;
    const std::uint64_t left = size > here ? std::uint64_t(size - here) : 0;
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Pixel bits come from the stored bit depth and channel count, before any transformation,
    // because that is how the compressed rows are laid out.
    const std::uint64_t pixelBits = std::uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // left, kDeflateMaxExpansion and the filtered size go to CodedBytesCanFill. A false answer
    // produces the message below.
    if (CodedBytesCanFill(left, kDeflateMaxExpansion, FilteredBytes(w, h, pixelBits, interlaced))) return true;
    error = "Not enough image data: " + std::to_string(left) + " bytes cannot hold " + std::to_string(w) + " x " +
            std::to_string(h) + " pixels";
    return false;
}

// Pixels that libpng cannot hand over in the kit's own row layout are read
// into a buffer first: two-bit palettes and the colour types with alpha.
void StoreRows(CFaceImage& image, const std::vector<png_byte>& data, size_t rowBytes, int colourType, int bitDepth)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    for (int r = 0; r < h; ++r) {
        const png_byte* src = &data[static_cast<size_t>(r) * rowBytes];
        // The buffer holds rows top-down and the image holds them bottom-up, so buffer row r goes
        // to image row h - 1 - r.
        const int y = h - 1 - r;
        std::uint8_t* dst = image.GetBits(y);
        std::uint8_t* alpha = image.AlphaGetPointer(0, y);
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            // Two-bit palette rows were unpacked to one index a byte. The image is 4 bpp, so each
            // index is set through SetPixelIndex.
            for (int x = 0; x < w; ++x) image.SetPixelIndex(x, y, src[x]);
        } else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            for (int x = 0; x < w; ++x) {
                // Grey and alpha bytes alternate in the buffer. They are split between the 8-bit
                // grey row and the alpha plane.
                dst[x] = src[2 * x];
                alpha[x] = src[2 * x + 1];
            }
        } else {  // RGBA in blue-green-red-alpha order
            for (int x = 0; x < w; ++x) {
                // After png_set_bgr the pixels arrive in blue-green-red-alpha order, so the first
                // three bytes copy straight into the 24-bit row and the fourth goes to alpha.
                std::memcpy(dst + 3 * x, src + 4 * x, 3);
                alpha[x] = src[4 * x + 3];
            }
        }
    }
    (void)bitDepth;
}

bool DecodePng(CImageFile& file, CFaceImage& image)
{
    // The error text starts empty, so an empty message after a jump means libpng gave none and
    // "out of memory" is reported instead.
    PngIo io{&file, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) {
        image.SetLastError("out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> data;
    std::vector<png_bytep> rows;
    std::string refusal;
    // A failed info struct and any later longjmp both land here. A jump makes setjmp return
    // nonzero, and the read struct is freed before reporting.
    if (!info || setjmp(png_jmpbuf(png))) {
        std::string reason = io.error[0] ? io.error : "out of memory";
        // libpng refuses a side beyond the cap in the header: say so as Create would.
        if (info) WithinPixelCap(png_get_image_width(png, info), png_get_image_height(png, info), reason);
        png_destroy_read_struct(&png, &info, nullptr);
        image.SetLastError(reason.c_str());
        return false;
    }
    png_set_read_fn(png, &io, OnRead);
    // The pixel cap is passed to libpng as both the width and the height limit. A header beyond it
    // fails inside png_read_info.
    png_set_user_limits(png, static_cast<png_uint_32>(kImageMaxPixels), static_cast<png_uint_32>(kImageMaxPixels));
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    // Both checks run before any transformation or allocation, on the header's dimensions only.
    if (!WithinPixelCap(w, h, refusal) || !DataCanFill(file, png, info, refusal)) {
        png_destroy_read_struct(&png, &info, nullptr);
        image.SetLastError(refusal.c_str());
        return false;
    }
    int bitDepth = png_get_bit_depth(png, info);
    int colourType = png_get_color_type(png, info);
    // 16-bit samples are cut to 8 bits.
    if (bitDepth == 16) png_set_strip_16(png);
    // This makes png_read_image merge all Adam7 passes into complete rows.
    png_set_interlace_handling(png);

    int bpp = 24;
    bool buffered = false;
    png_color_16p transGray = nullptr;
    int transGrayValue = -1;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Depth 1 maps to 1 bpp and depth 8 to 8 bpp. Depths 2 and 4 map to 4 bpp. Two-bit indices
        // do not match a 4-bit layout, so packing spreads them to one byte each and they go
        // through the buffer.
        bpp = bitDepth == 1 ? 1 : bitDepth == 8 ? 8 : 4;
        if (bitDepth == 2) {
            png_set_packing(png);
            buffered = true;
        }
    } else if (colourType == PNG_COLOR_TYPE_GRAY) {
        bpp = 8;
        // Grey below 8 bits is widened to 8, so every grey file lands in an 8 bpp image.
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_tRNS(png, info, nullptr, nullptr, &transGray) && transGray) {
            const int maxValue = (1 << bitDepth) - 1;
            // The transparent grey sample is scaled to 8 bits. For example, depth 4 with grey 5
            // gives 5 * 255 / 15 = 85. At depth 16 the high byte is kept.
            transGrayValue = bitDepth == 16 ? transGray->gray >> 8 : transGray->gray * 255 / maxValue;
        }
    } else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        bpp = 8;
        buffered = true;
    } else {
        // RGB types are read in BGR order to match the image rows. A tRNS colour key becomes an
        // alpha channel, which turns the picture into buffered RGBA.
        png_set_bgr(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (colourType == PNG_COLOR_TYPE_RGB_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS)) {
            colourType = PNG_COLOR_TYPE_RGB_ALPHA;
            buffered = true;
        }
    }
    // What the decoding takes is checked before libpng sets up its rows, which
    // are sized by the width alone: two rows of the widest pixels on the way
    // (the file's, or at most four bytes after the transformations), the row
    // pointers, and buffered rows of up to four bytes a pixel.
    const std::uint64_t libRow = std::max<std::uint64_t>(png_get_rowbytes(png, info), std::uint64_t(w) * 4) + 64;
    // Take w 1000 and h 500 on a 64-bit build, buffered. The extra is 2 * 4064 + 500 * 8 +
    // 2,000,000 bytes.
    const std::uint64_t beside = 2 * libRow + std::uint64_t(h) * sizeof(png_bytep) +
                                 (buffered ? std::uint64_t(w) * 4 * h : 0);
    const bool alpha = colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    // PictureFits judges the image's own size from bpp and alpha, with the extra bytes added. Its
    // refusal becomes the image's error.
    if (!PictureFits(w, h, bpp, alpha, beside, refusal)) {
        png_destroy_read_struct(&png, &info, nullptr);
        image.SetLastError(refusal.c_str());
        return false;
    }
    // Applying the transformations here makes the row size read below match the expanded or
    // stripped rows.
    png_read_update_info(png, info);
    // When Create fails, the decoder returns false without setting a message of its own.
    if (!image.Create(static_cast<int>(w), static_cast<int>(h), bpp)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &pal, &count) && pal) {
            // At most GetNumColors entries are copied. PNG's red-green-blue order is rearranged
            // into RGBQUAD's blue-green-red.
            for (int i = 0; i < count && i < image.GetNumColors(); ++i)
                image.SetPaletteColor(static_cast<std::uint8_t>(i),
                                      RGBQUAD{pal[i].blue, pal[i].green, pal[i].red, 0});
        }
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) && alphas) {
            // One fully transparent entry is a transparent index; anything else palette alpha.
            int clear = -1, partial = 0;
            for (int i = 0; i < alphaCount; ++i) {
                if (alphas[i] == 0 && clear < 0) clear = i;
                else if (alphas[i] != 255) ++partial;
            }
            if (partial == 0 && clear >= 0) {
                image.SetTransIndex(clear);
            } else {
                for (int i = 0; i < image.GetNumColors(); ++i) {
                    RGBQUAD q = image.GetPaletteColor(static_cast<std::uint8_t>(i));
                    // Entries past the end of the tRNS list are opaque, at 255.
                    q.rgbReserved = i < alphaCount ? alphas[i] : 255;
                    image.SetPaletteColor(static_cast<std::uint8_t>(i), q);
                }
                image.AlphaPaletteEnable(true);
            }
        }
    } else if (bpp == 8 && transGrayValue >= 0) {
        // A grey colour key becomes a transparent index holding the 8-bit value scaled above.
        image.SetTransIndex(transGrayValue);
    }
    // The alpha plane is created for grey-with-alpha and for RGBA, including RGB whose tRNS key
    // was turned into alpha.
    if (alpha) image.AlphaCreate();

    // This is read after the update, so it is the size of the transformed row.
    const size_t rowBytes = png_get_rowbytes(png, info);
    rows.resize(h);
    if (buffered) {
        data.resize(rowBytes * h);
        // Buffered rows point into data in file order, top-down.
        for (png_uint_32 r = 0; r < h; ++r) rows[r] = &data[r * rowBytes];
    } else {
        // Direct rows are decoded in place. File row r lands in image row h - 1 - r because the
        // image stores rows bottom-up.
        for (png_uint_32 r = 0; r < h; ++r) rows[r] = image.GetBits(static_cast<int>(h - 1 - r));
    }
    png_read_image(png, rows.data());
    // This consumes the chunks after the image data and checks the end of the stream. An error
    // here also jumps to the setjmp.
    png_read_end(png, nullptr);

    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
        // Pixels per metre are turned into dots per inch. For example, 2835 * 0.0254 = 72.0 gives
        // 72.
        image.SetXDPI(std::lround(xRes * 0.0254));
        image.SetYDPI(std::lround(yRes * 0.0254));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // data is a vector owned here, so it outlives the libpng structures destroyed just above.
    if (buffered) StoreRows(image, data, rowBytes, colourType, bitDepth);
    return true;
}

// Buffers that must outlive a jump out of libpng.
struct PngWriteBuffers {
    // data holds the interleaved RGBA rows, rows the row pointers, palette and trans the PLTE and
    // tRNS contents handed to libpng. All of them live in EncodePng's frame, the frame that holds
    // the setjmp.
    std::vector<png_byte> data;
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> trans;
};

// Everything between the set-up and the clean-up; libpng errors jump out.
void WritePng(png_structp png, png_infop info, const CFaceImage& image, bool interlaced, PngWriteBuffers& buf)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const int bpp = image.GetBpp();
    const bool alpha = image.AlphaIsValid();
    // A picture counts as grey only when its palette passes HasIdentityGrayPalette and palette
    // alpha is off.
    const bool gray = HasIdentityGrayPalette(image) && !image.AlphaPaletteIsEnabled();
    // Pictures of 8 bpp or less keep their depth as grey or palette. Deeper pictures are written
    // as 8-bit RGB, or RGBA when an alpha plane exists. For example, a 4 bpp palette picture
    // becomes PALETTE at depth 4.
    const int colourType = bpp <= 8 ? (gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE)
                                    : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), bpp <= 8 ? bpp : 8,
                 colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        const int n = image.GetNumColors();
        buf.palette.resize(static_cast<size_t>(n));
        // Every entry starts opaque. Palette alpha comes from rgbReserved when it is enabled, and
        // the transparent index is forced to 0. tRNS is written only if some entry is not 255.
        buf.trans.assign(static_cast<size_t>(n), 255);
        bool anyTrans = false;
        for (int i = 0; i < n; ++i) {
            const RGBQUAD q = image.GetPaletteColor(static_cast<std::uint8_t>(i));
            buf.palette[i] = png_color{q.rgbRed, q.rgbGreen, q.rgbBlue};
            if (image.AlphaPaletteIsEnabled()) buf.trans[i] = q.rgbReserved;
            if (i == image.GetTransIndex()) buf.trans[i] = 0;
            anyTrans = anyTrans || buf.trans[i] != 255;
        }
        png_set_PLTE(png, info, buf.palette.data(), n);
        if (anyTrans) png_set_tRNS(png, info, buf.trans.data(), n, nullptr);
    } else if (gray && image.GetTransIndex() >= 0) {
        png_color_16 value{};
        // For grey output, the transparent index is written as the grey sample value to key on.
        value.gray = static_cast<png_uint_16>(image.GetTransIndex());
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    // Dots per inch become pixels per metre. For example, 72 / 0.0254 = 2834.6 rounds to 2835.
    png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(image.GetXDPI() / 0.0254)),
                 static_cast<png_uint_32>(std::lround(image.GetYDPI() / 0.0254)), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The image rows are in blue-green-red order, and this swap makes libpng write them as RGB. It
    // is set after png_write_info, once the header is out.
    if (bpp == 24) png_set_bgr(png);
    buf.rows.resize(static_cast<size_t>(h));
    if (alpha) {
        // Each RGBA row interleaves the 3 colour bytes with one alpha byte, 4 bytes a pixel, in
        // top-down file order.
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        buf.data.resize(rowBytes * h);
        for (int r = 0; r < h; ++r) {
            const int y = h - 1 - r;
            const std::uint8_t* src = image.GetBits(y);
            const std::uint8_t* a = const_cast<CFaceImage&>(image).AlphaGetPointer(0, y);
            png_byte* dst = &buf.data[static_cast<size_t>(r) * rowBytes];
            for (int x = 0; x < w; ++x) {
                std::memcpy(dst + 4 * x, src + 3 * x, 3);
                dst[4 * x + 3] = a[x];
            }
            buf.rows[r] = dst;
        }
    } else {
        // Rows without alpha are handed over straight from the image in reverse row order. The
        // const_cast exists only because libpng's row type is non-const.
        for (int r = 0; r < h; ++r) buf.rows[r] = const_cast<png_bytep>(image.GetBits(h - 1 - r));
    }
    png_write_image(png, buf.rows.data());
    png_write_end(png, info);
}

bool EncodePng(CImageFile& file, CFaceImage& source)
{
    // Palette pictures with an alpha channel are written as RGBA.
    CFaceImage converted;
    const CFaceImage* image = &source;
    // A palette picture that has an alpha plane is copied and raised to 24 bpp, so WritePng writes
    // it as RGBA. The source picture is left unchanged.
    if (source.GetBpp() <= 8 && source.AlphaIsValid()) {
        converted.Copy(source);
        if (!converted.IncreaseBpp(24)) {
            source.SetLastError(converted.GetLastError());
            return false;
        }
        image = &converted;
    }
    PngIo io{&file, {}};
    PngWriteBuffers buffers;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Failed creation and any longjmp out of WritePng both end here. The error goes to the source
    // picture.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        source.SetLastError(io.error[0] ? io.error : "out of memory");
        return false;
    }
    png_set_write_fn(png, &io, OnWrite, OnFlush);
    // Codec option 1 selects Adam7 interlacing. Any other value writes non-interlaced rows.
    WritePng(png, info, *image, source.GetCodecOption(FORMAT_PNG) == 1, buffers);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

extern const ImageCodec kPngCodec = {FORMAT_PNG, "PNG", SniffPng, DecodePng, EncodePng, nullptr};
