// One fuzz input through every decoder of the kit, shared by the libFuzzer
// entry and the test that replays the crashers kept as fixtures. The first
// byte picks the format (its low four bits: the format id, 0 = detect) and
// the frame (bits 4 and 5); the rest is the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>

#include "platform/image/faceimage.h"
#include "platform/image/faceimagejpg.h"
#include "platform/image/qtconvert.h"

// True when the main decoder accepted the bytes.
inline bool FuzzOne(const std::uint8_t* data, size_t size)
{
    if (size < 1) return false;
    static_assert(FORMAT_COUNT == 16, "one selector value per format id");
    const int type = data[0] & 15;
    const int frame = (data[0] >> 4) & 3;
    const std::uint8_t* file = data + 1;
    const size_t length = size - 1;

    CFaceImage image;
    image.SetFrame(frame);
    const bool decoded = image.Decode(file, length, type);
    if (decoded) {
        // A decoded picture must be whole: touch every pixel and write it again.
        (void)ToQImage(image);
        CImageMemFile out;
        out.Open();
        image.Encode(&out, FORMAT_BMP);
    }
    CFaceImage dib;
    dib.CreateFromDIB(file, length);
    CFaceImageJPG jpg;
    CImageMemFile stream(const_cast<std::uint8_t*>(file), length);
    jpg.DecodeExif(&stream);
    return decoded;
}
