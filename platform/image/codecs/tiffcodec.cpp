// TIFF through libtiff: any page of a multi-page file on input (palette and
// grey pages of 1, 4 and 8 bits kept as they are, everything else through
// libtiff's RGBA reader); single and multi-page output with the common
// compressions.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/codecs/codectable.h"
#include "platform/image/codecs/tiffchunks.h"
#include "platform/image/codecs/tiffrgba.h"
#include "platform/image/greypalette.h"

namespace {

// libtiff may allocate this much at once for one buffer of a hostile file.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(1) << 31;

// The stream as libtiff sees it: offsets relative to where the TIFF starts.
struct TiffStream {
    // The file libtiff reads and writes through the procs below, at the position kept by each
    // call.
    CImageFile* file;
    // File position where the TIFF begins. Offsets libtiff asks for are added to it, and positions
    // it is told have it subtracted: with base 100, libtiff's offset 8 is file byte 108.
    long base;
    // First message libtiff reported, kept by OnError. Later messages are dropped, so the reason
    // given is the earliest one.
    std::string error;
};

// Reads from wherever the last seek left the file and returns the bytes actually read. A zero or
// negative size reads nothing.
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* s = static_cast<TiffStream*>(h);
    return size > 0 ? static_cast<tmsize_t>(s->file->Read(buffer, 1, static_cast<size_t>(size))) : 0;
}

tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* s = static_cast<TiffStream*>(h);
    return size > 0 ? static_cast<tmsize_t>(s->file->Write(buffer, 1, static_cast<size_t>(size))) : 0;
}

// Only SEEK_SET offsets are moved by base; SEEK_CUR and SEEK_END offsets pass through unchanged.
// The result is relative to base again: with base 100, a seek to 8 lands on 108 and returns 8.
toff_t SeekProc(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<TiffStream*>(h);
    const long target = whence == SEEK_SET ? s->base + static_cast<long>(offset) : static_cast<long>(offset);
    // toff_t is unsigned, so an offset that reads as negative in 64 bits is refused before
    // seeking. The all-ones value is libtiff's seek failure.
    if (static_cast<std::int64_t>(offset) < 0 && whence == SEEK_SET) return static_cast<toff_t>(-1);
    if (!s->file->Seek(target, whence)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(s->file->Tell() - s->base);
}

// The file belongs to the caller, so TIFFClose leaves it open.
int CloseProc(thandle_t)
{
    return 0;
}

// Bytes from base to the end of the file. A file no longer than base gives 0 rather than a wrapped
// unsigned size.
toff_t SizeProc(thandle_t h)
{
    auto* s = static_cast<TiffStream*>(h);
    const long size = s->file->Size();
    return size > s->base ? static_cast<toff_t>(size - s->base) : 0;
}

// Reports no mapping, so libtiff reads through ReadProc.
int MapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Formats only the first error into the stream, cut to 255 characters. Returning 1 keeps libtiff
// from passing it to its global handler too.
int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* s = static_cast<TiffStream*>(user);
    if (s->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        s->error = text;
    }
    return 1;
}

// Warnings are swallowed and never become the reported error.
int OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Opens the stream for libtiff with our error capture and memory limit.
TIFF* OpenTiff(TiffStream& stream, const char* mode)
{
    // Failing to get the options is reported like a file libtiff cannot open.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    // Caps each single allocation libtiff makes while reading a page.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &stream);
    // "stream" is only the name libtiff uses in its messages. In mode "rm", the m stops libtiff
    // from mapping the file.
    TIFF* tif = TIFFClientOpenExt("stream", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// Closes the TIFF on every return path. WriteTiff clears tif after closing it itself, so it is not
// closed twice.
struct TiffHandle {
    TIFF* tif = nullptr;
    ~TiffHandle()
    {
        if (tif) TIFFClose(tif);
    }
};

// Prefers the message libtiff reported over the fallback. It always returns false, so callers can
// return its result directly.
bool Fail(CFaceImage& image, const TiffStream& stream, const char* fallback)
{
    image.SetLastError(stream.error.empty() ? fallback : stream.error.c_str());
    return false;
}

// "II" files store 42 (classic) or 43 (BigTIFF) low byte first, "MM" files high byte first. Fewer
// than 4 bytes is never a TIFF.
bool SniffTiff(const std::uint8_t* head, size_t length)
{
    if (length < 4) return false;
    return (head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43));
}

// Palette and grey pages of 1, 4 or 8 bits: rows as they are.
bool ReadIndexed(TIFF* tif, CFaceImage& image, const TiffStream& stream, int w, int h, int bps, int photometric)
{
    // The page's bits per sample become the picture's bits per pixel.
    if (!image.Create(w, h, bps)) return false;
    // 2, 16 or 256 palette entries for 1, 4 or 8 bits.
    const int n = 1 << bps;
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) return Fail(image, stream, "missing palette");
        // Some writers store 8-bit values in the 16-bit table.
        bool eightBit = true;
        // Any entry of 256 or more marks a true 16-bit table, and its high bytes are taken: 0xFFFF
        // gives 255. When all entries are below 256 they are used as they are, since 200 shifted
        // by 8 would become 0.
        for (int i = 0; i < n; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
        const int shift = eightBit ? 0 : 8;
        // RGBQUAD holds blue, green, red, reserved, in that order.
        for (int i = 0; i < n; ++i)
            image.SetPaletteColor(static_cast<std::uint8_t>(i),
                                  RGBQUAD{static_cast<std::uint8_t>(blue[i] >> shift),
                                          static_cast<std::uint8_t>(green[i] >> shift),
                                          static_cast<std::uint8_t>(red[i] >> shift), 0});
    } else if (photometric == PHOTOMETRIC_MINISWHITE) {
        // Index 0 is white and the top index black. For 4 bits (n = 16), index 1 gives 255 -
        // 255/15 = 238.
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint8_t>(255 - i * 255 / (n - 1));
            image.SetPaletteColor(static_cast<std::uint8_t>(i), RGBQUAD{v, v, v, 0});
        }
    }
    // The row libtiff decodes must fit in the picture's row stride, or the memcpy below would
    // write past the row.
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (lineBytes <= 0 || lineBytes > image.GetEffWidth()) return Fail(image, stream, "invalid row size");
    std::vector<std::uint8_t> line(static_cast<size_t>(lineBytes));
    // TIFF rows run top-down and the picture's rows bottom-up, so file row 0 lands in picture row
    // h-1.
    for (int r = 0; r < h; ++r) {
        if (TIFFReadScanline(tif, line.data(), static_cast<std::uint32_t>(r), 0) < 0)
            return Fail(image, stream, "truncated file");
        std::memcpy(image.GetBits(h - 1 - r), line.data(), line.size());
        // Cancellation is checked after each row; the part already copied stays in the picture.
        if (image.GetEscape()) return Fail(image, stream, "Operation cancelled");
    }
    return true;
}

// 8-bit RGB and RGBA pages in one plane: rows as they are, alpha unchanged
// (libtiff's RGBA reader would premultiply it).
bool ReadRgb(TIFF* tif, CFaceImage& image, const TiffStream& stream, int w, int h, int samples)
{
    std::uint16_t extra = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    // Associated alpha means the colours were premultiplied; the loop below divides it back out.
    const bool associated = extra > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    // Each row is read as w * samples bytes, so a shorter decoded row is refused before anything
    // is allocated.
    if (lineBytes < tmsize_t(w) * samples) return Fail(image, stream, "invalid row size");
    if (!image.Create(w, h, 24)) return false;
    if (samples == 4) image.AlphaCreate();
    std::vector<std::uint8_t> line(static_cast<size_t>(lineBytes));
    for (int r = 0; r < h; ++r) {
        if (TIFFReadScanline(tif, line.data(), static_cast<std::uint32_t>(r), 0) < 0)
            return Fail(image, stream, "truncated file");
        const int y = h - 1 - r;
        std::uint8_t* dst = image.GetBits(y);
        // The pointer is checked for null before use, as happens for 3-sample pages.
        std::uint8_t* alpha = image.AlphaGetPointer(0, y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &line[static_cast<size_t>(x) * samples];
            const int a = samples == 4 ? p[3] : 255;
            for (int c = 0; c < 3; ++c) {
                // Undoes premultiplication: colour 100 with alpha 128 gives 100*255/128 = 199. The
                // result is capped at 255, and alpha 0 keeps the stored value.
                const int v = associated && a ? std::min(255, p[c] * 255 / a) : p[c];
                // Red (c = 0) goes to byte 2 of the pixel, because the picture stores blue, green,
                // red.
                dst[3 * x + 2 - c] = static_cast<std::uint8_t>(v);
            }
            if (alpha) alpha[x] = static_cast<std::uint8_t>(a);
        }
        if (image.GetEscape()) return Fail(image, stream, "Operation cancelled");
    }
    return true;
}

bool DecodeTiff(CImageFile& file, CFaceImage& image)
{
    // Taking the current position as base lets a TIFF that starts partway into the file be read.
    TiffStream stream{&file, file.Tell(), {}};
    TiffHandle handle;
    handle.tif = OpenTiff(stream, "rm");
    TIFF* tif = handle.tif;
    if (!tif) return Fail(image, stream, "not a TIFF file");
    const int pages = TIFFNumberOfDirectories(tif);
    const int page = image.GetFrame();
    // GetFrame counts pages from 0; a page past the last is refused before any tag is read.
    if (page >= pages || !TIFFSetDirectory(tif, static_cast<tdir_t>(page))) return Fail(image, stream, "no such page");

    std::uint32_t w = 0, h = 0;
    // Defaults for files that omit these tags.
    std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    // A page with no photometric tag is read as min-is-white.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
    // Keeps both sides positive when cast to int for the readers below.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return Fail(image, stream, "invalid picture size");
    // The product is taken in 64 bits, so 70000 x 70000 = 4.9e9 is compared without overflow.
    if (std::uint64_t(w) * h > CFaceImage::kMaxPixels) {
        image.SetLastError(("picture too large: " + std::to_string(w) + " x " + std::to_string(h) + " pixels").c_str());
        return false;
    }
    std::string refusal;
    // Runs only when the file's size is known, and before any reader allocates the picture. It
    // gets the bytes from base onward.
    if (file.Size() >= 0 && !TiffChunksCanFill(tif, SizeProc(&stream), refusal)) {
        image.SetLastError(refusal.c_str());
        return false;
    }
    // Tiled pages are excluded because these readers go row by row with TIFFReadScanline.
    const bool indexed = spp == 1 && (bps == 1 || bps == 4 || bps == 8) && !TIFFIsTiled(tif) &&
                         (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
                          photometric == PHOTOMETRIC_MINISWHITE);
    const bool rgb = photometric == PHOTOMETRIC_RGB && bps == 8 && (spp == 3 || spp == 4) &&
                     planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif);
    // Anything not indexed or plain RGB goes through libtiff's RGBA reader, which is handed the
    // captured libtiff error.
    const bool ok = indexed ? ReadIndexed(tif, image, stream, int(w), int(h), bps, photometric)
                    : rgb   ? ReadRgb(tif, image, stream, int(w), int(h), spp)
                            : ReadTiffRgba(tif, image, stream.error, int(w), int(h));
    if (!ok) return false;
    float xres = 0, yres = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Centimetre resolutions are turned into inches: 118.11 per cm becomes 300 dpi. RESUNIT_NONE
    // leaves the DPI unset.
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    // The range test also rejects NaN, since every comparison with it fails.
    if (unit != RESUNIT_NONE && TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0 && xres < 1e6)
        image.SetXDPI(std::lround(xres * scale));
    if (unit != RESUNIT_NONE && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && yres > 0 && yres < 1e6)
        image.SetYDPI(std::lround(yres * scale));
    // Set only after a successful read, so the caller can step through the pages.
    image.SetNumFrames(pages);
    return true;
}

// --- writing ---------------------------------------------------------------

// The compression for a page: the picture's option where it suits the depth,
// else LZW (CCITT codes are for 1-bit pages, JPEG for grey and colour).
std::uint16_t ChooseCompression(std::uint32_t option, int bpp, bool gray, bool alpha)
{
    // Option 3 on a 24-bit page, for example, falls back to LZW because fax codes need 1 bit per
    // pixel.
    switch (option) {
    case 1: return COMPRESSION_NONE;
    case 2: return bpp == 1 ? COMPRESSION_CCITTRLE : COMPRESSION_LZW;
    case 3: return bpp == 1 ? COMPRESSION_CCITTFAX3 : COMPRESSION_LZW;
    case 4: return bpp == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    // JPEG only for 24-bit pages without alpha and for 8-bit grey pages.
    case 7: return (bpp == 24 && !alpha) || (bpp == 8 && gray) ? COMPRESSION_JPEG : COMPRESSION_LZW;
    case 8:
    // Both option values give deflate.
    case 32946: return COMPRESSION_ADOBE_DEFLATE;
    case 32773: return COMPRESSION_PACKBITS;
    default: return COMPRESSION_LZW;
    }
}

// Writes one picture as the current directory and finishes it. pageIndex and pages fill the
// page-number tag.
bool WritePage(TIFF* tif, const CFaceImage& source, int pageIndex, int pages)
{
    // Palette pages written with a fax code must be black and white; JPEG needs colour.
    CFaceImage converted;
    const CFaceImage* page = &source;
    const std::uint32_t option = source.GetCodecOption(FORMAT_TIF);
    // A colour palette asked to be written as JPEG is widened to 24 bits first; 8-bit identity
    // grey stays as it is.
    if (option == 7 && source.GetBpp() <= 8 && !HasIdentityGrayPalette(source)) {
        converted.Copy(source);
        if (!converted.IncreaseBpp(24)) return false;
        page = &converted;
    }
    // From here on, values come from the page that is actually written, which may be the converted
    // copy.
    const int w = page->GetWidth(), h = page->GetHeight(), bpp = page->GetBpp();
    const bool alpha = bpp == 24 && page->AlphaIsValid();
    const bool gray = HasIdentityGrayPalette(*page);
    const std::uint16_t compression = ChooseCompression(option, bpp, gray, alpha);
    const bool fax = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                     compression == COMPRESSION_CCITTFAX4;
    // Fails when this libtiff build lacks the chosen codec. WriteTiff then reports libtiff's
    // message or "write error".
    if (!TIFFIsCODECConfigured(compression)) return false;

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    // 24-bit pages are stored as 8-bit samples, 3 per pixel or 4 with alpha.
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bpp <= 8 ? bpp : 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(bpp <= 8 ? 1 : alpha ? 4 : 3));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Rows are written top-down, so the loop below reads the picture's bottom-up rows in reverse.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_JPEG) TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(page->GetJpegQuality()));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(page->GetXDPI()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(page->GetYDPI()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (pages > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Pages are numbered from 0, with the total alongside.
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(pageIndex), static_cast<std::uint16_t>(pages));
    }
    // Fax pages store white as 1 (min-is-black): each index becomes the
    // brightness of its palette colour.
    std::uint8_t bitOf[2] = {0, 1};
    std::vector<std::uint16_t> red, green, blue;
    if (bpp == 24) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (alpha) {
            // Unassociated alpha: the colours are stored unpremultiplied, as ReadRgb reads them
            // back.
            const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
    } else if (gray || fax) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        if (fax)
            for (int i = 0; i < 2; ++i) {
                const RGBQUAD q = page->GetPaletteColor(static_cast<std::uint8_t>(i));
                // A palette with white at 0 and black at 1 gives bitOf = {1, 0}, so index 1 writes
                // a 0 bit.
                bitOf[i] = CFaceImage::GrayOf(q.rgbRed, q.rgbGreen, q.rgbBlue) >= 128 ? 1 : 0;
            }
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const int n = page->GetNumColors();
        red.resize(n);
        green.resize(n);
        blue.resize(n);
        for (int i = 0; i < n; ++i) {
            const RGBQUAD q = page->GetPaletteColor(static_cast<std::uint8_t>(i));
            // Multiplying by 257 widens 8 bits to 16: 255 becomes 65535 and 1 becomes 257.
            // ReadIndexed's shift by 8 turns them back.
            red[i] = static_cast<std::uint16_t>(q.rgbRed * 257);
            green[i] = static_cast<std::uint16_t>(q.rgbGreen * 257);
            blue[i] = static_cast<std::uint16_t>(q.rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const int samples = bpp <= 8 ? 1 : alpha ? 4 : 3;
    // Lets libtiff pick the rows per strip for this page.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // At least one byte, so line.data() always points into storage.
    std::vector<std::uint8_t> line(static_cast<size_t>(std::max<tmsize_t>(TIFFScanlineSize(tif), 1)));
    for (int r = 0; r < h; ++r) {
        const int y = h - 1 - r;
        const std::uint8_t* src = page->GetBits(y);
        if (bpp == 24) {
            const std::uint8_t* a = alpha ? const_cast<CFaceImage*>(page)->AlphaGetPointer(0, y) : nullptr;
            for (int x = 0; x < w; ++x) {
                std::uint8_t* d = &line[static_cast<size_t>(x) * samples];
                // The picture's blue, green, red become the file's red, green, blue.
                d[0] = src[3 * x + 2];
                d[1] = src[3 * x + 1];
                d[2] = src[3 * x];
                if (a) d[3] = a[x];
            }
        } else if (fax) {
            // Cleared each row because bits are only ever ORed in.
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < w; ++x)
                if (bitOf[page->GetPixelIndex(x, y)]) line[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        } else {
            std::memcpy(line.data(), src, line.size());
        }
        // Rows go out in order from 0; a failed write ends the page.
        if (TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(r), 0) < 0) return false;
    }
    // Completes this page's directory, so the next page starts a new one.
    return TIFFWriteDirectory(tif) != 0;
}

bool WriteTiff(CImageFile& file, CFaceImage* const* pages, int count, CFaceImage& errors)
{
    TiffStream stream{&file, file.Tell(), {}};
    TiffHandle handle;
    handle.tif = OpenTiff(stream, "w");
    if (!handle.tif) return Fail(errors, stream, "cannot start the TIFF writer");
    for (int i = 0; i < count; ++i)
        if (!WritePage(handle.tif, *pages[i], i, count)) return Fail(errors, stream, "write error");
    // Closing here flushes the file, and any error libtiff reports while doing so reaches
    // stream.error and is checked next.
    TIFFClose(handle.tif);
    // Stops TiffHandle's destructor from closing the file a second time.
    handle.tif = nullptr;
    if (!stream.error.empty()) return Fail(errors, stream, "write error");
    return true;
}

bool EncodeTiff(CImageFile& file, CFaceImage& image)
{
    // The image both supplies the page and receives any error.
    CFaceImage* pages[] = {&image};
    return WriteTiff(file, pages, 1, image);
}

bool EncodeTiffPages(CImageFile& file, CFaceImage* const* pages, int count)
{
    // Errors are reported on the first page, so count must be at least 1.
    return WriteTiff(file, pages, count, *pages[0]);
}

}  // namespace

// Sniffer, decoder, single-page encoder and multi-page encoder for TIFF.
extern const ImageCodec kTiffCodec = {FORMAT_TIF, "TIFF", SniffTiff, DecodeTiff, EncodeTiff, EncodeTiffPages};
