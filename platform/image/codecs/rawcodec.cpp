/*
 * Bridges byte-buffer codecs and CFaceImage. Decoding reads the rest of the stream into memory and
 * hands it to a RawDecoder that fills a RawPicture. FromRaw then copies the pixels, palette, alpha
 * and settings into the picture. Encoding runs the other way: ToRaw snapshots the picture, an
 * encoder fills a byte vector, and the whole vector is written at once. A failure at any step
 * becomes the picture's last error text.
 */
#include "platform/image/codecs/rawcodec.h"

#include <cstring>

namespace imagecodec {
namespace {

// Files larger than this are refused before reading: no picture within the
// pixel cap needs more.
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

// Reads from the current position to the end. When Tell and Size both work, it sizes the buffer
// once and trims it to what Read delivered; otherwise it streams in 64 KiB chunks. Either way,
// more than kMaxFileBytes is refused, and an empty rest gives an empty buffer and true.
bool ReadRest(CImageFile& file, Bytes& data, std::string& error)
{
    const long here = file.Tell(), size = file.Size();
    if (here >= 0 && size >= here) {
        if (std::size_t(size - here) > kMaxFileBytes) {
            error = "the file is too large";
            return false;
        }
        data.resize(std::size_t(size - here));
        data.resize(file.Read(data.data(), 1, data.size()));
        return true;
    }
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = file.Read(chunk, 1, sizeof chunk)) > 0;) {
        if (data.size() + n > kMaxFileBytes) {
            error = "the file is too large";
            return false;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    return true;
}

} // namespace

RawPicture ToRaw(const CFaceImage& image)
{
    RawPicture raw;
    raw.width = image.GetWidth();
    raw.height = image.GetHeight();
    raw.bpp = image.GetBpp();
    // Rows are copied whole, stride bytes each, padding included.
    const std::size_t stride = raw.Stride();
    raw.bits.resize(stride * std::size_t(raw.height));
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(raw.Row(y), image.GetBits(y), stride);
    if (const RGBQUAD* palette = image.GetPalette())
        raw.palette.assign(palette, palette + image.GetNumColors());
    // The alpha plane is read pixel by pixel into RawPicture's unpadded, bottom-up layout.
    if (image.AlphaIsValid()) {
        raw.alpha.resize(std::size_t(raw.width) * raw.height);
        for (int y = 0; y < raw.height; ++y)
            for (int x = 0; x < raw.width; ++x)
                raw.alpha[std::size_t(y) * raw.width + x] = image.AlphaGet(x, y);
    }
    raw.transIndex = image.GetTransIndex();
    raw.xDpi = int(image.GetXDPI());
    raw.yDpi = int(image.GetYDPI());
    return raw;
}

bool FromRaw(const RawPicture& raw, CFaceImage& image)
{
    if (!image.Create(raw.width, raw.height, raw.bpp))
        return false;
    const std::size_t stride = raw.Stride();
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(image.GetBits(y), raw.Row(y), stride);
    if (!raw.palette.empty())
        image.SetPalette(raw.palette.data(), int(raw.palette.size()));
    if (!raw.alpha.empty()) {
        if (!image.AlphaCreate())
            return false;
        // The plane goes over in one block starting at the first alpha pixel, width times height
        // bytes.
        std::memcpy(image.AlphaGetPointer(0, 0), raw.alpha.data(), raw.alpha.size());
    }
    image.SetTransIndex(raw.transIndex);
    image.SetXDPI(raw.xDpi);
    image.SetYDPI(raw.yDpi);
    image.SetNumFrames(raw.frameCount);
    return true;
}

bool DecodeThrough(CImageFile& file, CFaceImage& image, const RawDecoder& decode)
{
    Bytes data;
    std::string error;
    RawPicture raw;
    if (!ReadRest(file, data, error) || !decode(Buffer{data.data(), data.size()}, raw, error)) {
        image.SetLastError(error.c_str());
        return false;
    }
    // Frees the file bytes before FromRaw makes the picture's own copy, so the buffer and both
    // pictures are not held at the same time.
    data = Bytes();
    return FromRaw(raw, image);
}

namespace {

bool Encode(CImageFile& file, CFaceImage& image, const std::function<bool(const RawPicture&, Bytes&, std::string&)>& encode)
{
    if (!image.IsValid()) {
        image.SetLastError("no picture to write");
        return false;
    }
    Bytes out;
    std::string error;
    if (!encode(ToRaw(image), out, error)) {
        image.SetLastError(error.c_str());
        return false;
    }
    if (!file.WriteExact(out.data(), out.size())) {
        image.SetLastError("cannot write the file (disk full or not writable)");
        return false;
    }
    return true;
}

} // namespace

bool EncodeThrough(CImageFile& file, CFaceImage& image, PlainEncoder encode)
{
    return Encode(file, image, encode);
}

bool EncodeThrough(CImageFile& file, CFaceImage& image, RawEncoder encode)
{
    // The lambda keeps a reference to image so the encoder can read its codec options; the picture
    // outlives the call.
    return Encode(file, image, [encode, &image](const RawPicture& pic, Bytes& out, std::string& error) {
        return encode(pic, image, out, error);
    });
}

} // namespace imagecodec
