// JPEG 2000 (JP2 files and bare code streams) through OpenJPEG.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"
#include "platform/image/codecs/reduceddecode.h"
#include "platform/image/memorycheck.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace imagecodec {
namespace {

// Reading state for OpenJPEG's stream callbacks: in is the whole file in memory, and pos is the
// next byte to hand over.
struct ReadState {
    Buffer in;
    std::size_t pos = 0;
};

// Copies at most the bytes left. When nothing is left it returns (OPJ_SIZE_T)-1, which OpenJPEG
// takes as the end of the stream.
OPJ_SIZE_T ReadFn(void* buf, OPJ_SIZE_T n, void* user)
{
    auto* s = static_cast<ReadState*>(user);
    const std::size_t left = s->in.size - s->pos;
    if (left == 0)
        return OPJ_SIZE_T(-1);
    n = std::min<std::size_t>(n, left);
    std::memcpy(buf, s->in.data + s->pos, n);
    s->pos += n;
    return n;
}

// Refuses a skip that would go before the start or past the end; at pos 10, a skip of -11 returns
// -1. Otherwise it moves pos and returns n.
OPJ_OFF_T SkipFn(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<ReadState*>(user);
    if (n < 0 ? std::size_t(-n) > s->pos : std::size_t(n) > s->in.size - s->pos)
        return -1;
    s->pos = std::size_t(OPJ_OFF_T(s->pos) + n);
    return n;
}

// An absolute seek. Seeking to exactly in.size is allowed and leaves nothing to read.
OPJ_BOOL SeekFn(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<ReadState*>(user);
    if (n < 0 || std::size_t(n) > s->in.size)
        return OPJ_FALSE;
    s->pos = std::size_t(n);
    return OPJ_TRUE;
}

// Writing state: out grows as bytes arrive, and pos may lie before its end after a seek back.
struct WriteState {
    Bytes* out;
    std::size_t pos = 0;
};

// Grows out to pos + n when needed. A write after a seek back therefore overwrites bytes already
// there.
OPJ_SIZE_T WriteFn(void* buf, OPJ_SIZE_T n, void* user)
{
    auto* s = static_cast<WriteState*>(user);
    if (s->pos + n > s->out->size())
        s->out->resize(s->pos + n);
    std::memcpy(s->out->data() + s->pos, buf, n);
    s->pos += n;
    return n;
}

// A skip back may not go before the start. A skip forward past the end extends out to the new
// position.
OPJ_OFF_T WriteSkipFn(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<WriteState*>(user);
    if (n < 0 && std::size_t(-n) > s->pos)
        return -1;
    s->pos = std::size_t(OPJ_OFF_T(s->pos) + n);
    if (s->pos > s->out->size())
        s->out->resize(s->pos);
    return n;
}

// A seek beyond the current end extends out to that position.
OPJ_BOOL WriteSeekFn(OPJ_OFF_T n, void* user)
{
    auto* s = static_cast<WriteState*>(user);
    if (n < 0)
        return OPJ_FALSE;
    s->pos = std::size_t(n);
    if (s->pos > s->out->size())
        s->out->resize(s->pos);
    return OPJ_TRUE;
}

// The library reports through callbacks; keep the first error for the caller.
void OnError(const char* msg, void* user)
{
    // Only the first message is kept, with trailing newlines and spaces trimmed, so later
    // follow-up errors do not hide the cause.
    auto* text = static_cast<std::string*>(user);
    if (text->empty()) {
        *text = msg;
        while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
            text->pop_back();
    }
}
// Warnings and information messages are dropped.
void Ignore(const char*, void*) {}

// Deleters that let unique_ptr release OpenJPEG objects on every return path.
struct CodecDeleter { void operator()(opj_codec_t* c) const { opj_destroy_codec(c); } };
struct StreamDeleter { void operator()(opj_stream_t* s) const { opj_stream_destroy(s); } };
struct ImageDeleter { void operator()(opj_image_t* i) const { opj_image_destroy(i); } };
using CodecPtr = std::unique_ptr<opj_codec_t, CodecDeleter>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageDeleter>;

bool Fail(const std::string& why, std::string& error)
{
    error = why;
    return false;
}

// text must outlive every later call on the codec, because errors are written into it as they
// happen.
void HookMessages(opj_codec_t* codec, std::string* text)
{
    opj_set_error_handler(codec, OnError, text);
    opj_set_warning_handler(codec, Ignore, nullptr);
    opj_set_info_handler(codec, Ignore, nullptr);
}

// Sample of component c at picture position (x, y) from the top, scaled to 8 bits.
std::uint8_t Sample(const opj_image_comp_t& c, const opj_image_t& img, int x, int y)
{
    // Scales the position down by the component's subsampling and clamps it to its last sample:
    // with dx = 2 and w = 3, x = 7 reads column 3 / clamped to 2.
    const std::size_t cx = std::min<std::size_t>(std::size_t(x) / c.dx, c.w - 1);
    const std::size_t cy = std::min<std::size_t>(std::size_t(y) / c.dy, c.h - 1);
    std::int64_t v = c.data[cy * c.w + cx];
    // Signed samples are shifted into the unsigned range: at 8 bits, -128 .. 127 becomes 0 .. 255.
    if (c.sgnd)
        v += std::int64_t(1) << (c.prec - 1);
    const std::int64_t max = (std::int64_t(1) << c.prec) - 1;
    v = std::clamp<std::int64_t>(v, 0, max);
    // Rounds to the nearest 8-bit value: at 12 bits, max = 4095 and v = 2048 give (522240 + 2047)
    // / 4095 = 128.
    return std::uint8_t((v * 255 + max / 2) / max);
}

// Only the first four components are checked, since DecodeJ2K refuses more than four. The
// precision bound keeps the shifts in Sample within 64 bits.
bool UsableComponents(const opj_image_t& img)
{
    if (img.numcomps < 1 || !img.comps)
        return false;
    for (OPJ_UINT32 i = 0; i < std::min<OPJ_UINT32>(img.numcomps, 4); ++i) {
        const opj_image_comp_t& c = img.comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 31)
            return false;
    }
    return true;
}

// The code stream inside a JP2 file: the payload of its top-level 'jp2c' box.
Buffer CodeStream(Buffer in, bool jp2)
{
    // A bare code stream is its own payload.
    if (!jp2)
        return in;
    ByteReader r(in.data, in.size);
    // Walks the top-level boxes. A length of 1 means a 64-bit length follows the type; a length of
    // 0 means the box runs to the end of the file.
    while (r.Left() >= 8) {
        const std::size_t start = r.Pos();
        std::uint64_t length = r.U32BE();
        const std::uint32_t type = r.U32BE();
        std::size_t header = 8;
        if (length == 1) {
            length = (std::uint64_t(r.U32BE()) << 32) | r.U32BE();
            header = 16;
        } else if (length == 0) {
            length = in.size - start;
        }
        // A box shorter than its own header, or running past the file, ends the search.
        if (r.Overrun() || length < header || length > in.size - start)
            break;
        if (type == 0x6A703263) // 'jp2c'
            return Buffer{in.data + start + header, std::size_t(length - header)};
        r.Seek(start + std::size_t(length));
    }
    // An empty buffer when no code stream box is found; CheckSizeMarker then leaves the decision
    // to the library.
    return Buffer{nullptr, 0};
}

// Pictures up to this size are decoded whatever their code stream's length;
// beyond it every byte of the stream may stand for at most kMaxPixelsPerByte
// pixels. Even a flat picture needs some bytes per code block and tile, and
// photographs take far more, so a longer picture is a decompression bomb: its
// decoding would cost seconds to minutes and gigabytes for nothing.
constexpr std::uint64_t kAlwaysDecodedPixels = std::uint64_t(1) << 25;
// Beyond 2^25 pixels, for example, 100000 x 1000 = 10^8 pixels needs at least 10^8 / 4096, about
// 24414, bytes of code stream.
constexpr std::uint64_t kMaxPixelsPerByte = 4096;

// Checks the size (SIZ) marker before the library sees it: the library sets
// up every tile while reading the header, which takes long for a file that
// declares a huge number of them. Each tile needs a tile-part header (SOT and
// SOD markers, 14 bytes), so more tiles than the bytes allow means truncation.
bool CheckSizeMarker(Buffer in, bool jp2, std::string& error)
{
    const Buffer cs = CodeStream(in, jp2);
    ByteReader r(cs.data, cs.size);
    // The check applies only when the stream opens with the start marker directly followed by the
    // size marker.
    if (!cs.data || r.U16BE() != 0xFF4F || r.U16BE() != 0xFF51)
        return true; // not a layout checked here; the library decides
    r.U16BE(); // Lsiz
    r.U16BE(); // Rsiz
    // Reads the picture's extent and offset on the reference grid, then the tile size and the tile
    // grid's origin.
    const std::uint64_t xsiz = r.U32BE(), ysiz = r.U32BE(), xo = r.U32BE(), yo = r.U32BE();
    const std::uint64_t xt = r.U32BE(), yt = r.U32BE(), xto = r.U32BE(), yto = r.U32BE();
    // The picture must have some area, and the tile grid's origin may not lie after the picture's
    // origin.
    if (r.Overrun() || xsiz <= xo || ysiz <= yo || xt == 0 || yt == 0 || xto > xo || yto > yo)
        return Fail("bad size marker", error);
    if (!CheckDimensions(std::int64_t(xsiz - xo), std::int64_t(ysiz - yo), error))
        return false;
    const std::uint64_t pixels = (xsiz - xo) * (ysiz - yo);
    if (pixels > kAlwaysDecodedPixels && pixels / kMaxPixelsPerByte > cs.size)
        return Fail("the code stream (" + std::to_string(cs.size) + " bytes) is far too short for a picture of " +
                        std::to_string(xsiz - xo) + " x " + std::to_string(ysiz - yo) + " pixels",
                    error);
    // Tiles are counted from the tile origin, rounding up: xsiz = 1000, xto = 0 and xt = 256 give
    // 4 tiles across.
    const std::uint64_t tiles = ((xsiz - xto + xt - 1) / xt) * ((ysiz - yto + yt - 1) / yt);
    // At 14 bytes per tile, a 1400-byte stream can hold at most 100 tiles.
    if (tiles > cs.size / 14)
        return Fail("the file is truncated", error);
    return true;
}

// A coordinate of the picture at resolution factor f (halved f times, rounded up).
std::int64_t Reduced(OPJ_UINT32 v, int f) { return (std::int64_t(v) + (std::int64_t(1) << f) - 1) >> f; }

// The largest resolution factor whose picture still has side pixels on its
// longer side, within the levels every component was coded with.
int ReductionFactor(opj_codec_t* codec, std::int64_t w, std::int64_t h, int side)
{
    // levels starts at 33 as a cap and drops to the fewest resolutions of any component. For 4000
    // x 3000 with side 500 and 6 levels, 4000 >> 3 = 500 still reaches the side, 4000 >> 4 = 250
    // does not, so the factor is 3.
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info)
        return 0;
    OPJ_UINT32 levels = 33;
    for (OPJ_UINT32 c = 0; c < info->nbcomps && info->m_default_tile_info.tccp_info; ++c)
        levels = std::min(levels, info->m_default_tile_info.tccp_info[c].numresolutions);
    // The information is freed before the factor is worked out, on the only path that fetched it.
    opj_destroy_cstr_info(&info);
    int factor = 0;
    while (std::uint32_t(factor + 1) < levels && (std::max(w, h) >> (factor + 1)) >= side)
        ++factor;
    return factor;
}

} // namespace

// The order matters. The size marker is checked before the library parses the header, the
// reduction is set after the header is read and before decoding, and the memory check comes before
// decoding. When reduction is given, its full size is set once the header has been read, even if
// decoding fails later.
bool DecodeJ2K(Buffer in, bool jp2, RawPicture& pic, std::string& error, J2KReduction* reduction)
{
    if (!CheckSizeMarker(in, jp2, error))
        return false;
    CodecPtr codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    std::string libError;
    HookMessages(codec.get(), &libError);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec.get(), &params))
        return Fail("decoder set-up failed", error);
    // In strict mode a truncated code stream fails rather than decoding partially.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);
    // state is declared before stream, so the stream is destroyed first and never reads through a
    // dangling pointer.
    ReadState state{in};
    StreamPtr stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    opj_stream_set_user_data(stream.get(), &state, nullptr);
    // Tells the library the stream's total length, which the JP2 box reader uses.
    opj_stream_set_user_data_length(stream.get(), in.size);
    opj_stream_set_read_function(stream.get(), ReadFn);
    opj_stream_set_skip_function(stream.get(), SkipFn);
    opj_stream_set_seek_function(stream.get(), SeekFn);
    opj_image_t* raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw)) {
        // raw may already point to an image after a failed header read, and nothing else owns it
        // yet.
        opj_image_destroy(raw);
        // The library says nothing when it runs out of memory here.
        return Fail(libError.empty() ? "cannot read the header (damaged, or not enough memory)" : libError, error);
    }
    ImagePtr image(raw);
    const std::int64_t fullW = std::int64_t(image->x1) - image->x0, fullH = std::int64_t(image->y1) - image->y0;
    if (!CheckDimensions(fullW, fullH, error))
        return false;
    // The picture can hold grey, grey with alpha, colour, or colour with alpha, so at most four
    // components.
    if (image->numcomps > 4)
        return Fail("more than four components", error);
    const int factor = reduction ? ReductionFactor(codec.get(), fullW, fullH, reduction->side) : 0;
    if (reduction) {
        reduction->fullWidth = int(fullW);
        reduction->fullHeight = int(fullH);
    }
    if (factor > 0 && !opj_set_decoded_resolution_factor(codec.get(), OPJ_UINT32(factor)))
        return Fail(libError.empty() ? "cannot decode at a reduced size" : libError, error);
    // The reduced size comes from the canvas coordinates, each rounded up at the factor: x0 = 1
    // and x1 = 1001 at factor 1 give 501 - 1 = 500.
    const std::int64_t w = Reduced(image->x1, factor) - Reduced(image->x0, factor);
    const std::int64_t h = Reduced(image->y1, factor) - Reduced(image->y0, factor);
    // The library keeps each component as 32-bit samples, in the picture and
    // once more for the tile being decoded; then come the picture and its copy.
    const std::uint64_t samples = std::uint64_t(w) * std::uint64_t(h);
    // This is 8 bytes per component per sample, plus 2 for a grey picture or 6 for colour. A 1000
    // x 1000 picture with three components needs 10^6 * (24 + 6) bytes, about 30 MB.
    if (!MemoryAvailableFor(samples * (8 * image->numcomps + (image->numcomps <= 2 ? 2 : 6)), "the picture", error))
        return false;
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return Fail(libError.empty() ? "the code stream is damaged" : libError, error);
    if (!UsableComponents(*image))
        return Fail("unsupported component layout", error);
    // One or two components make a grey picture, the second being alpha. Three or four make a
    // colour picture, the fourth being alpha.
    const bool grey = image->numcomps <= 2;
    if (!Allocate(pic, int(w), int(h), grey ? 8 : 24, error))
        return false;
    if (grey)
        SetGreyPalette(pic);
    const bool alpha = image->numcomps == 2 || image->numcomps == 4;
    if (alpha)
        AllocateAlpha(pic);
    const opj_image_t& img = *image;
    // fy counts from the top, as the components do; picture rows are kept bottom row first, hence
    // y = height - 1 - fy.
    for (int fy = 0; fy < pic.height; ++fy) {
        const int y = pic.height - 1 - fy;
        for (int x = 0; x < pic.width; ++x) {
            if (grey) {
                pic.Row(y)[x] = Sample(img.comps[0], img, x, fy);
            } else {
                // Components 0, 1 and 2 are taken as red, green and blue; SetColor takes blue
                // first.
                pic.SetColor(x, y, {Sample(img.comps[2], img, x, fy), Sample(img.comps[1], img, x, fy),
                                    Sample(img.comps[0], img, x, fy), 0});
            }
            if (alpha)
                pic.alpha[std::size_t(y) * pic.width + x] = Sample(img.comps[img.numcomps - 1], img, x, fy);
        }
    }
    return true;
}

bool EncodeJ2K(const RawPicture& pic, bool jp2, int quality, Bytes& out, std::string& error)
{
    if (pic.width <= 0 || pic.height <= 0)
        return Fail("no picture to write", error);
    // Grey only when the picture has at most 8 bits and every palette entry has equal channels; a
    // paletted picture with any colour entry is written as colour.
    bool grey = pic.bpp <= 8;
    for (const RGBQUAD& q : pic.palette)
        grey = grey && q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue;
    const bool alpha = !pic.alpha.empty();
    const int colours = grey ? 1 : 3;
    const int numcomps = colours + (alpha ? 1 : 0);
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (int i = 0; i < numcomps; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = OPJ_UINT32(pic.width);
        parms[i].h = OPJ_UINT32(pic.height);
        parms[i].prec = 8;
    }
    ImagePtr image(opj_image_create(OPJ_UINT32(numcomps), parms, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image)
        return Fail("out of memory", error);
    // The canvas runs from the origin to the picture's size, matching the component sizes above.
    image->x1 = OPJ_UINT32(pic.width);
    image->y1 = OPJ_UINT32(pic.height);
    if (alpha)
        image->comps[numcomps - 1].alpha = 1;
    for (int fy = 0; fy < pic.height; ++fy) {
        const int y = pic.height - 1 - fy;
        for (int x = 0; x < pic.width; ++x) {
            // Component data is stored top row first, so its index comes from fy while the picture
            // is read at row y.
            const std::size_t at = std::size_t(fy) * pic.width + x;
            const RGBQUAD c = pic.Color(x, y);
            // For grey output the red channel serves as the grey value, which equals the other two
            // channels.
            image->comps[0].data[at] = c.rgbRed;
            if (!grey) {
                image->comps[1].data[at] = c.rgbGreen;
                image->comps[2].data[at] = c.rgbBlue;
            }
            if (alpha)
                image->comps[numcomps - 1].data[at] = pic.alpha[std::size_t(y) * pic.width + x];
        }
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.cp_disto_alloc = 1;
    // A quality of 0, 100 or outside that range gives lossless, reversible coding. Otherwise the
    // single layer's compression ratio is 100 - quality, so 75 gives 25.
    const bool lossy = quality > 0 && quality < 100;
    params.irreversible = lossy ? 1 : 0;
    params.tcp_rates[0] = lossy ? float(100 - quality) : 0.0f;
    // The colour transform applies only to three colour components.
    params.tcp_mct = grey ? 0 : 1;
    // Fewer resolution levels than the default for pictures too small for six.
    while (params.numresolution > 1 && ((pic.width >> (params.numresolution - 1)) < 1 ||
                                        (pic.height >> (params.numresolution - 1)) < 1))
        --params.numresolution;
    CodecPtr codec(opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    std::string libError;
    HookMessages(codec.get(), &libError);
    if (!opj_setup_encoder(codec.get(), &params, image.get()))
        return Fail(libError.empty() ? "encoder set-up failed" : libError, error);
    out.clear();
    // state is declared before stream, as in decoding, so the write callbacks never outlive it.
    WriteState state{&out};
    // OPJ_FALSE makes this an output stream.
    StreamPtr stream(opj_stream_create(64 * 1024, OPJ_FALSE));
    opj_stream_set_user_data(stream.get(), &state, nullptr);
    opj_stream_set_write_function(stream.get(), WriteFn);
    opj_stream_set_skip_function(stream.get(), WriteSkipFn);
    opj_stream_set_seek_function(stream.get(), WriteSeekFn);
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        return Fail(libError.empty() ? "encoding failed" : libError, error);
    return true;
}

namespace {

// Matches the file's opening 12-byte signature box exactly.
bool SniffJP2(const std::uint8_t* h, std::size_t n)
{
    static const std::uint8_t box[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return n >= 12 && std::memcmp(h, box, 12) == 0;
}
// A bare code stream opens with the same two markers that CheckSizeMarker looks for.
bool SniffJPC(const std::uint8_t* h, std::size_t n) { return n >= 4 && h[0] == 0xFF && h[1] == 0x4F && h[2] == 0xFF && h[3] == 0x51; }

} // namespace

} // namespace imagecodec

// Decodes at the smallest resolution level whose longer side still reaches side pixels. The full
// size is copied out whether or not decoding succeeds, and it is meaningful once the header has
// been read.
bool DecodeJ2KReduced(CImageFile& file, CFaceImage& image, bool jp2, int side, int& fullWidth, int& fullHeight)
{
    using namespace imagecodec;
    J2KReduction reduction;
    reduction.side = side;
    const bool ok = DecodeThrough(file, image, [&](Buffer in, RawPicture& pic, std::string& error) {
        return DecodeJ2K(in, jp2, pic, error, &reduction);
    });
    fullWidth = reduction.fullWidth;
    fullHeight = reduction.fullHeight;
    return ok;
}

namespace imagecodec {
namespace {

// One instantiation for JP2 files and one for bare code streams, so both fit the plain function
// pointer of the codec table.
template <bool jp2>
bool DecodeFile(CImageFile& file, CFaceImage& image)
{
    return DecodeThrough(file, image, [](Buffer in, RawPicture& pic, std::string& error) {
        return DecodeJ2K(in, jp2, pic, error);
    });
}

template <bool jp2>
bool EncodeFile(CImageFile& file, CFaceImage& image)
{
    return EncodeThrough(file, image, [](const RawPicture& pic, const CFaceImage& img, Bytes& out, std::string& error) {
        // The picture's JPEG quality setting also sets the JPEG 2000 rate; see EncodeJ2K.
        return EncodeJ2K(pic, jp2, img.GetJpegQuality(), out, error);
    });
}

} // namespace

} // namespace imagecodec

// The JP2 and JPC entries share the decoder and encoder and differ only in the container flag and
// the sniffer.
extern const ImageCodec kJp2Codec = {FORMAT_JP2, "JP2", imagecodec::SniffJP2, imagecodec::DecodeFile<true>,
                                     imagecodec::EncodeFile<true>, nullptr};
extern const ImageCodec kJpcCodec = {FORMAT_JPC, "JPC", imagecodec::SniffJPC, imagecodec::DecodeFile<false>,
                                     imagecodec::EncodeFile<false>, nullptr};
