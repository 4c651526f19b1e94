// JPEG through libjpeg-turbo: grey, colour and CMYK on input; grey or colour
// on output at the picture's quality, baseline or progressive.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/image/codecs/codectable.h"
#include "platform/image/greypalette.h"
#include "platform/image/codecs/reduceddecode.h"

namespace {

// libjpeg keeps working memory per picture; a hostile header cannot make it
// take more than this (the pixel cap bounds the picture itself).
constexpr long kMaxJpegMemory = 1L << 30;
// Size of the read and write buffers; each is held inline in its manager struct.
constexpr size_t kBufferSize = 64 * 1024;

// pub must stay the first member, so that the library's error-manager pointer can be cast back to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats the message, then jumps to the setjmp of the current decode or encode. libjpeg is not
// returned to after a fatal error.
void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that the decoder works around) are not shown, only
// counted.
void OnMessage(j_common_ptr cinfo, int level)
{
    // Level -1 marks a warning; trace messages at higher levels are neither shown nor counted. The
    // count feeds RanShort.
    if (level < 0) ++cinfo->err->num_warnings;
}

// pub must stay first, so that cinfo->src can be cast back. endOfFile records that the file ran
// dry.
struct Source {
    jpeg_source_mgr pub;
    CImageFile* file;
    bool endOfFile;
    JOCTET buffer[kBufferSize];
};

void InitSource(j_decompress_ptr) {}

// Reads the next buffer's worth of the file. An empty read counts as reaching the end of the file.
boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    size_t got = src->file->Read(src->buffer, 1, kBufferSize);
    if (got == 0) {
        // The decoder asks for more than the file holds: end it with an EOI
        // marker and remember that the data was cut short.
        src->endOfFile = true;
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    return TRUE;
}

// Refills as needed. After the end of the file it returns at once, because FillInput would keep
// handing over the same two marker bytes.
void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    while (count > 0) {
        if (src->pub.bytes_in_buffer == 0) FillInput(cinfo);
        const size_t step = std::min<size_t>(static_cast<size_t>(count), src->pub.bytes_in_buffer);
        src->pub.next_input_byte += step;
        src->pub.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
        if (src->endOfFile) return;
    }
}

void TermSource(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr pub;
    CImageFile* file;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
}

// libjpeg calls this only when the buffer is full, so it writes all of it. A short write raises a
// libjpeg error, which lands in the encoder's setjmp.
boolean EmptyOutput(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    if (dst->file->Write(dst->buffer, 1, kBufferSize) != kBufferSize) ERREXIT(cinfo, JERR_FILE_WRITE);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

// Writes whatever is left in the buffer once compression finishes.
void TermDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    const size_t used = kBufferSize - dst->pub.free_in_buffer;
    if (used && dst->file->Write(dst->buffer, 1, used) != used) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Whether the decoder has run out of the file and made do without data the
// picture needs (FillInput handed it an end marker). A file that lacks only
// its end marker, cut two bytes short, has every scan whole: libjpeg warns
// of a scan whose Huffman-coded data stops early (arithmetic coding pads it
// silently), and every component was in some scan, at full precision when
// progressive.
bool RanShort(j_decompress_ptr cinfo, const Source& src)
{
    // A file that never ran dry is whole. Any warning, or arithmetic coding, where a cut-short
    // scan raises none, is taken as missing data.
    if (!src.endOfFile) return false;
    if (cinfo->err->num_warnings > 0 || cinfo->arith_code) return true;
    for (int c = 0; c < cinfo->num_components; ++c) {
        if (!cinfo->comp_info[c].quant_table) return true;  // latched by its first scan
        // In progressive mode, a nonzero coefficient bit count means some coefficient still lacks
        // bits: -1 if it was never coded, more than 0 if it was coded only coarsely.
        for (int k = 0; cinfo->progressive_mode && k < DCTSIZE2; ++k)
            if (cinfo->coef_bits[c][k] != 0) return true;
    }
    return false;
}

bool SniffJpeg(const std::uint8_t* head, size_t length)
{
    // The start-of-image marker followed by the first byte of the next marker.
    return length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// CMYK (Adobe writes it inverted) to blue-green-red.
void CmykRow(const JSAMPLE* src, std::uint8_t* dst, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        // Values not written inverted are flipped first. Uninverted 0, 0, 0, 0, no ink at all,
        // gives 255 for every channel, which is white.
        int c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        dst[0] = static_cast<std::uint8_t>(y * k / 255);
        dst[1] = static_cast<std::uint8_t>(m * k / 255);
        dst[2] = static_cast<std::uint8_t>(c * k / 255);
    }
}

}  // namespace

// Decodes into image at the largest libjpeg scale of 1/2, 1/4 or 1/8 whose longer side still
// reaches side. A side of 0 or less means full size. fullWidth and fullHeight receive the size
// stated in the header.
bool DecodeJpegReduced(CImageFile& file, CFaceImage& image, int side, int& fullWidth, int& fullHeight)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::vector<JSAMPLE> cmyk;
    // src comes from libjpeg's permanent pool and is freed by jpeg_destroy_decompress, so no path
    // frees it separately.
    Source* src = nullptr;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = 0;
    // Every failure, from libjpeg or from the checks below, lands here. The picture left in image
    // is not cleared.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        image.SetLastError(err.message[0] ? err.message : "corrupt data");
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // A cap on libjpeg's working memory.
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    src = static_cast<Source*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(Source)));
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInput;
    src->pub.skip_input_data = SkipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = &file;
    src->endOfFile = false;
    cinfo.src = &src->pub;

    jpeg_read_header(&cinfo, TRUE);
    // The header alone already needed the substitute end marker.
    if (src->endOfFile) {
        std::snprintf(err.message, sizeof err.message, "truncated file");
        std::longjmp(err.jump, 1);
    }
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool isCmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg converts YCCK to CMYK. Other colour spaces come out as blue-green-red, the picture's
    // byte order.
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : isCmyk ? JCS_CMYK : JCS_EXT_BGR;
    // The pixel cap is checked before any memory for the picture is taken.
    if (static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height > CFaceImage::kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "picture too large: %u x %u pixels", cinfo.image_width,
                      cinfo.image_height);
        std::longjmp(err.jump, 1);
    }
    fullWidth = static_cast<int>(cinfo.image_width);
    fullHeight = static_cast<int>(cinfo.image_height);
    // Scaling by 1/2, 1/4 or 1/8 happens inside the inverse transform: far less work.
    const JDIMENSION longer = std::max(cinfo.image_width, cinfo.image_height);
    // Tries 1/8, then 1/4, then 1/2. With a longer side of 4000 and side 600, 4000 / 8 = 500 is
    // too small, and 4000 / 4 = 1000 is chosen.
    for (unsigned denom = 8; side > 0 && denom > 1; denom /= 2)
        if (longer / denom >= static_cast<JDIMENSION>(side)) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = denom;
            break;
        }
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width);
    const int h = static_cast<int>(cinfo.output_height);
    if (!image.Create(w, h, gray ? 8 : 24)) {
        std::snprintf(err.message, sizeof err.message, "%s", image.GetLastError());
        std::longjmp(err.jump, 1);
    }
    // Unit 1 is dots per inch; unit 2, dots per centimetre, is multiplied by 2.54. Unit 0, aspect
    // ratio only, leaves the picture's DPI as it was.
    if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
        const double scale = cinfo.density_unit == 2 ? 2.54 : 1.0;
        image.SetXDPI(std::lround(cinfo.X_density * scale));
        image.SetYDPI(std::lround(cinfo.Y_density * scale));
    }
    // CMYK rows are decoded into a 4-byte-per-pixel buffer, then converted into the 3-byte picture
    // row.
    if (isCmyk) cmyk.resize(static_cast<size_t>(w) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int r = static_cast<int>(cinfo.output_scanline);
        // Scanlines arrive top row first, and picture rows are kept bottom row first.
        JSAMPROW row = isCmyk ? cmyk.data() : image.GetBits(h - 1 - r);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (isCmyk) CmykRow(cmyk.data(), image.GetBits(h - 1 - r), w, cinfo.saw_Adobe_marker);
        // Checked after every row, so a file that runs out fails before the substitute end marker
        // can fill the rest of the picture.
        if (RanShort(&cinfo, *src)) {
            std::snprintf(err.message, sizeof err.message, "truncated file");
            std::longjmp(err.jump, 1);
        }
        // Every 64 rows the progress is reported and a cancel request is checked.
        if ((r & 63) == 0) {
            image.SetProgress(static_cast<long>(r) * 100 / h);
            if (image.GetEscape()) {
                std::snprintf(err.message, sizeof err.message, "Operation cancelled");
                std::longjmp(err.jump, 1);
            }
        }
    }
    // Every line is in: finishing would read on to the end marker, and
    // without one through whatever follows, to the end of the file.
    jpeg_destroy_decompress(&cinfo);
    image.SetProgress(100);
    return true;
}

namespace {

// A full-size decode; the full-size outputs are not used.
bool DecodeJpeg(CImageFile& file, CFaceImage& image)
{
    int width = 0, height = 0;
    return DecodeJpegReduced(file, image, 0, width, height);
}

// Writes grey for an identity grey palette and blue-green-red for all other pictures. Other
// paletted pictures are expanded row by row.
bool EncodeJpeg(CImageFile& file, CFaceImage& image)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION) {
        image.SetLastError("picture too large for JPEG");
        return false;
    }
    // Only an identity grey palette lets 8-bit indices be written directly as grey samples.
    const bool gray = HasIdentityGrayPalette(image);
    const bool palette = image.GetBpp() <= 8 && !gray;
    const std::uint32_t option = image.GetCodecOption(FORMAT_JPG);

    jpeg_compress_struct cinfo;
    ErrorManager err;
    std::vector<JSAMPLE> row;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        image.SetLastError(err.message[0] ? err.message : "write error");
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Taken from libjpeg's permanent pool and freed with the compressor.
    auto* dst = static_cast<Destination*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(Destination)));
    dst->pub.init_destination = InitDestination;
    dst->pub.empty_output_buffer = EmptyOutput;
    dst->pub.term_destination = TermDestination;
    dst->file = &file;
    cinfo.dest = &dst->pub;

    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, image.GetJpegQuality(), TRUE);
    // Option bit 16 selects progressive output, and bit 8 optimised Huffman tables.
    if (option & 16) jpeg_simple_progression(&cinfo);
    if (option & 8) cinfo.optimize_coding = TRUE;
    // Density is always written in dots per inch, each value capped at 65535.
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(std::min<long>(image.GetXDPI(), 65535));
    cinfo.Y_density = static_cast<UINT16>(std::min<long>(image.GetYDPI(), 65535));
    jpeg_start_compress(&cinfo, TRUE);
    if (palette) row.resize(static_cast<size_t>(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline counts from the top, and picture rows are kept bottom row first.
        const int y = h - 1 - static_cast<int>(cinfo.next_scanline);
        JSAMPROW rowPointer;
        if (palette) {
            for (int x = 0; x < w; ++x) {
                const RGBQUAD q = image.GetPaletteColor(image.GetPixelIndex(x, y));
                row[3 * x] = q.rgbBlue;
                row[3 * x + 1] = q.rgbGreen;
                row[3 * x + 2] = q.rgbRed;
            }
            rowPointer = row.data();
        } else {
            // Grey rows and blue-green-red rows are handed over as stored.
            rowPointer = image.GetBits(y);
        }
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    // Finishing flushes the last buffer through TermDestination; a failed write lands in the
    // setjmp above.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

extern const ImageCodec kJpegCodec = {FORMAT_JPG, "JPEG", SniffJpeg, DecodeJpeg, EncodeJpeg, nullptr};
