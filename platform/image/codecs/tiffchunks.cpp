#include "platform/image/codecs/tiffchunks.h"

#include <algorithm>
#include <vector>

#include "platform/image/picturefits.h"

namespace {

// Output bytes per input byte a compression can make at most; 0 when no
// bound is known (JPEG, the fax codes and the rest).
std::uint64_t MaxExpansion(std::uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // a byte repeated 128 times in two
    // A 12-bit code names one of 4096 strings, none longer: 4096 bytes per
    // 1.5 bytes. Narrower codes name fewer, shorter strings.
    case COMPRESSION_LZW: return 2731;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return kDeflateMaxExpansion;
    default: return 0;
    }
}

// The strips or tiles of the current page, planes one after the other.
struct Chunks {
    TIFF* tif = nullptr;
    bool tiled = false;
    std::uint32_t count = 0, perPlane = 0, rowsPerStrip = 0, height = 0;

    explicit Chunks(TIFF* t) : tif(t), tiled(TIFFIsTiled(t) != 0)
    {
        std::uint16_t samples = 1, planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        rowsPerStrip = height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
        perPlane = count / (planar == PLANARCONFIG_SEPARATE && samples > 0 ? samples : 1);
    }

    // Bytes of the picture chunk i holds once decoded.
    std::uint64_t Need(std::uint32_t i) const
    {
        if (tiled) return TIFFTileSize64(tif);
        const std::uint64_t firstRow = std::uint64_t(i % perPlane) * rowsPerStrip;
        return TIFFVStripSize64(tif, std::uint32_t(std::min<std::uint64_t>(rowsPerStrip, height - firstRow)));
    }

    std::string Name(std::uint32_t i) const { return (tiled ? "tile " : "strip ") + std::to_string(i + 1); }
};

// Uncompressed data takes as many bytes in the file as in the picture: a
// file smaller than its picture cannot hold it, however its lists are padded
// or wherever they point, for the same bytes cannot serve many strips.
bool PictureFitsInFile(const Chunks& chunks, std::uint64_t fileSize, std::string& error)
{
    std::uint64_t room = fileSize;
    for (std::uint32_t i = 0; i < chunks.count; ++i) {
        const std::uint64_t need = chunks.Need(i);
        if (need > room) {
            error = "truncated file: its " + std::to_string(fileSize) +
                    " bytes cannot hold the picture's uncompressed data";
            return false;
        }
        room -= need;
    }
    return true;
}

// Where the pieces of the file that uncompressed data must not run into
// start, in order: every strip or tile that holds bytes, and the page's
// directory.
std::vector<std::uint64_t> PieceStarts(const Chunks& chunks, std::uint64_t fileSize)
{
    std::vector<std::uint64_t> starts;
    starts.reserve(size_t(chunks.count) + 1);
    for (std::uint32_t i = 0; i < chunks.count; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(chunks.tif, i);
        if (TIFFGetStrileByteCount(chunks.tif, i) > 0 && offset < fileSize) starts.push_back(offset);
    }
    starts.push_back(TIFFCurrentDirOffset(chunks.tif));
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Where the bytes from offset stop being its own: where the next piece
// starts, or at the file's end.
std::uint64_t EndOfOwnBytes(const std::vector<std::uint64_t>& starts, std::uint64_t offset, std::uint64_t fileSize)
{
    const auto next = std::upper_bound(starts.begin(), starts.end(), offset);
    return next == starts.end() ? fileSize : std::min(*next, fileSize);
}

}  // namespace

// Each strip or tile a reader uses must be able to fill its part of the
// picture, even at its compression's highest ratio; where no ratio is known,
// it must hold some bytes. A compressed one is weighed by its byte count. An
// uncompressed one by the bytes from its offset to where the next piece of
// the file starts: libtiff's RGBA reader takes it whole from its offset
// whatever a short count says (where libtiff honours the count it refuses a
// short one itself), but another piece's bytes are not its own. An entry with
// no bytes, as libtiff pads short lists, holds nothing.
bool TiffChunksCanFill(TIFF* tif, std::uint64_t fileSize, std::string& error)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const Chunks chunks(tif);
    // Old-style JPEG finds its data its own way, whatever the lists say.
    if (compression == COMPRESSION_OJPEG || chunks.perPlane == 0) return true;
    const std::uint64_t expansion = MaxExpansion(compression);
    const bool raw = compression == COMPRESSION_NONE;
    if (raw && !PictureFitsInFile(chunks, fileSize, error)) return false;
    const std::vector<std::uint64_t> starts = raw ? PieceStarts(chunks, fileSize) : std::vector<std::uint64_t>();
    // No reader uses a plane past the fourth (colour and alpha).
    const std::uint32_t used = chunks.perPlane <= chunks.count / 4 ? chunks.perPlane * 4 : chunks.count;
    for (std::uint32_t i = 0; i < used; ++i) {
        const std::uint64_t need = chunks.Need(i);
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i), count = TIFFGetStrileByteCount(tif, i);
        std::uint64_t have = 0;
        if (count > 0 && offset < fileSize)
            have = raw ? EndOfOwnBytes(starts, offset, fileSize) - offset : std::min(count, fileSize - offset);
        if (expansion ? !CodedBytesCanFill(have, expansion, need) : have == 0) {
            error = "truncated file: the data of " + chunks.Name(i) + " (" + std::to_string(have) +
                    " bytes) cannot fill its " + std::to_string(need) + " bytes";
            return false;
        }
    }
    return true;
}
