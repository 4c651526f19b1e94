#include "platform/image/codecs/tiffrgba.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image/memorycheck.h"

namespace {

bool Fail(CFaceImage& image, const std::string& libtiffError, const char* fallback)
{
    image.SetLastError(libtiffError.empty() ? fallback : libtiffError.c_str());
    return false;
}

// libtiff 4.5 turns grey pixels of more than one byte (16 bits, or 8 with
// alpha) into RGBA with routines that step over the part of a tile right of
// the picture by one byte per pixel, so the tiles along the right edge came
// out garbled. The same conversion, stepping over whole pixels.
void PutGreyTile(TIFFRGBAImage* img, std::uint32_t* out, std::uint32_t, std::uint32_t, std::uint32_t w,
                 std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* in)
{
    const bool wide = img->bitspersample == 16;
    const bool alpha = !wide && img->alpha && img->samplesperpixel == 2;  // as libtiff: 16-bit grey drops alpha
    const std::ptrdiff_t pixelBytes = std::ptrdiff_t(img->samplesperpixel) * (wide ? 2 : 1);
    for (; h > 0; --h) {
        for (std::uint32_t x = 0; x < w; ++x, in += pixelBytes) {
            std::uint16_t sample = in[0];
            if (wide) {
                std::memcpy(&sample, in, sizeof sample);  // in the machine's byte order by now
                sample >>= 8;
            }
            const std::uint32_t grey = img->BWmap[sample][0];
            *out++ = alpha ? (grey & 0x00FFFFFFu) | std::uint32_t(in[1]) << 24 : grey;
        }
        out += toskew;
        in += fromskew * pixelBytes;
    }
}

// Whether libtiff chose one of those routines for the page.
bool UsesFaultyGreyTiles(TIFF* tif, const TIFFRGBAImage& img)
{
    const bool grey = img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE;
    const bool wide = img.bitspersample == 16 || (img.bitspersample == 8 && img.samplesperpixel > 1);
    return TIFFIsTiled(tif) && img.isContig && grey && wide && img.BWmap && img.put.contig;
}

// libtiff 4.5 refuses the first tile of an uncompressed page unless its
// buffer for raw data holds exactly one tile ("Invalid tile byte count for
// tile 0. Expected 1536, got 2048"). A file it maps gets such a buffer; one
// read through a stream, as ours are, gets one rounded up to 1 KiB, so only
// tiles of whole kibibytes loaded. While this lives, libtiff reads into a
// buffer of exactly one tile; then it has one of its own again.
class ExactTileBuffer {
public:
    explicit ExactTileBuffer(TIFF* tif)
    {
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        const tmsize_t size = TIFFIsTiled(tif) && compression == COMPRESSION_NONE ? TIFFTileSize(tif) : 0;
        if (size <= 0) return;
        m_bytes.resize(static_cast<size_t>(size));
        if (TIFFReadBufferSetup(tif, m_bytes.data(), size)) m_tif = tif;
    }
    ~ExactTileBuffer()
    {
        if (m_tif) TIFFReadBufferSetup(m_tif, nullptr, 1);
    }
    ExactTileBuffer(const ExactTileBuffer&) = delete;
    ExactTileBuffer& operator=(const ExactTileBuffer&) = delete;

private:
    TIFF* m_tif = nullptr;
    std::vector<std::uint8_t> m_bytes;
};

// libtiff's RGBA reader, ended however the read ends (an allocation of ours
// that throws included): it holds the maps it made for the page.
class RgbaReader {
public:
    RgbaReader(TIFF* tif, char (&message)[1024]) : m_begun(TIFFRGBAImageBegin(&m_image, tif, 1, message) != 0) {}
    ~RgbaReader()
    {
        if (m_begun) TIFFRGBAImageEnd(&m_image);
    }
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;

    bool Begun() const { return m_begun; }
    TIFFRGBAImage& Image() { return m_image; }

private:
    TIFFRGBAImage m_image{};
    bool m_begun;
};

// The page as RGBA, rows from the bottom.
bool ReadRaster(TIFF* tif, std::vector<std::uint32_t>& raster, int w, int h, char (&message)[1024])
{
    RgbaReader reader(tif, message);
    if (!reader.Begun()) return false;
    TIFFRGBAImage& image = reader.Image();
    image.req_orientation = ORIENTATION_BOTLEFT;
    if (UsesFaultyGreyTiles(tif, image)) image.put.contig = PutGreyTile;
    const ExactTileBuffer tileBuffer(tif);
    return TIFFRGBAImageGet(&image, raster.data(), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

}  // namespace

bool ReadTiffRgba(TIFF* tif, CFaceImage& image, const std::string& libtiffError, int w, int h)
{
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message)) return Fail(image, libtiffError, message[0] ? message : "unsupported TIFF");
    std::string refusal;
    if (!MemoryAvailableFor(std::uint64_t(w) * h * 7, "the picture", refusal)) {
        image.SetLastError(refusal.c_str());
        return false;
    }
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(static_cast<size_t>(w) * h);
    } catch (const std::bad_alloc&) {
        image.SetLastError("Not enough memory for the picture");
        return false;
    }
    if (!ReadRaster(tif, raster, w, h, message))
        return Fail(image, libtiffError, message[0] ? message : "corrupt or truncated picture data");
    std::uint16_t extra = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    if (!image.Create(w, h, 24)) return false;
    if (extra > 0) image.AlphaCreate();
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = &raster[static_cast<size_t>(y) * w];
        std::uint8_t* dst = image.GetBits(y);
        std::uint8_t* alpha = image.AlphaGetPointer(0, y);
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<std::uint8_t>(TIFFGetB(src[x]));
            dst[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(src[x]));
            dst[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(src[x]));
            if (alpha) alpha[x] = static_cast<std::uint8_t>(TIFFGetA(src[x]));
        }
    }
    return true;
}
