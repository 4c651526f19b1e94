/*
 * Keeps every codec in one table ordered for detection and finds a codec there either by format id
 * or by offering a stream's first bytes to each codec's sniff function in turn. Both lookups
 * return the first match, so table order decides which codec wins when two could claim the same
 * bytes.
 */
#include "platform/image/codecs/codectable.h"

extern const ImageCodec kBmpCodec;
extern const ImageCodec kPngCodec;
extern const ImageCodec kJpegCodec;
extern const ImageCodec kGifCodec;
extern const ImageCodec kTiffCodec;
extern const ImageCodec kJp2Codec;
extern const ImageCodec kJpcCodec;
extern const ImageCodec kRasCodec;
extern const ImageCodec kPgxCodec;
extern const ImageCodec kPnmCodec;
extern const ImageCodec kWmfCodec;
extern const ImageCodec kPcxCodec;
extern const ImageCodec kIcoCodec;
extern const ImageCodec kTgaCodec;
extern const ImageCodec kWbmpCodec;

namespace {

// Detection order: formats with strong magic numbers first.
const ImageCodec* const kCodecs[] = {
    &kPngCodec,
    &kJpegCodec,
    &kGifCodec,
    &kTiffCodec,
    &kBmpCodec,
    &kJp2Codec,
    &kJpcCodec,
    &kRasCodec,
    &kPgxCodec,
    &kPnmCodec,
    &kWmfCodec,
    &kPcxCodec,
    &kIcoCodec,
    // No signature: recognised by a plausible header, so asked last.
    &kTgaCodec,
    &kWbmpCodec,
};

}  // namespace

const ImageCodec* FindCodec(int type)
{
    for (const ImageCodec* codec : kCodecs)
        if (codec->type == type) return codec;
    return nullptr;
}

const ImageCodec* SniffCodec(const std::uint8_t* head, size_t length)
{
    // Codecs with a null sniff are skipped here, so they can only be reached through FindCodec.
    for (const ImageCodec* codec : kCodecs)
        if (codec->sniff && codec->sniff(head, length)) return codec;
    return nullptr;
}
