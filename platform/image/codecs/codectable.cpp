#include "codectable.h"

extern const ImageCodec kBmpCodec;
extern const ImageCodec kPngCodec;
extern const ImageCodec kJpegCodec;
extern const ImageCodec kGifCodec;
extern const ImageCodec kTiffCodec;

namespace {

// Detection order: formats with strong magic numbers first.
const ImageCodec* const kCodecs[] = {
    &kPngCodec,
    &kJpegCodec,
    &kGifCodec,
    &kTiffCodec,
    &kBmpCodec,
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
    for (const ImageCodec* codec : kCodecs)
        if (codec->sniff && codec->sniff(head, length)) return codec;
    return nullptr;
}
