// Combine: a colour picture from three component pictures and an optional alpha picture.
#include <algorithm>

#include "platform/image/colour/colourspace.h"
#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"
#include "platform/image/kitops.h"

bool CFaceImage::Combine(const CFaceImage* c1, const CFaceImage* c2, const CFaceImage* c3, const CFaceImage* alpha,
                         long colourSpace)
{
    // The space is checked first, so an unknown number fails before any picture is examined.
    const colourspace::Converter toRgb = colourspace::FromSpace(colourSpace);
    if (!toRgb) {
        SetLastError("Combine: unknown colour space");
        return false;
    }
    const CFaceImage* parts[4] = {c1, c2, c3, alpha};
    for (int k = 0; k < 3; ++k)
        if (!parts[k] || !parts[k]->IsValid()) {
            SetLastError("Combine: a component picture is missing");
            return false;
        }
    // An alpha picture that is not valid is treated as absent rather than as an error.
    if (alpha && !alpha->IsValid()) alpha = parts[3] = nullptr;
    const int w = c1->GetWidth();
    const int h = c1->GetHeight();
    // Every picture present must match the first component's size.
    for (const CFaceImage* p : parts)
        if (p && (p->GetWidth() != w || p->GetHeight() != h)) {
            SetLastError("Combine: the pictures differ in size");
            return false;
        }
    CFaceImage out;
    if (!out.Create(w, h, alpha ? 32 : 24)) {
        SetLastError(out.GetLastError());
        return false;
    }
    // CopyInfo takes the receiver's settings; the palette transparency fields are then reset
    // because the result is true colour.
    out.CopyInfo(*this);
    out.m_transIndex = -1;
    out.m_alphaPalette = false;
    bool identity[4] = {};
    // Worked out once per part and passed to ReadRowGrey for every row.
    for (int k = 0; k < 4; ++k) identity[k] = parts[k] && HasIdentityGrayPalette(*parts[k]);
    const bool ok = kitops::ForEachRow(
        *this, h, w,
        [&](int y, std::uint8_t* grey) {
        for (int k = 0; k < 4; ++k)
            if (parts[k]) kitops::ReadRowGrey(*parts[k], y, &grey[static_cast<std::size_t>(k) * w], identity[k]);
        std::uint8_t* d = out.GetBits(y);
        for (int x = 0; x < w; ++x, d += 3) {
            // The three values are converted from the chosen space and stored blue, green, red.
            const auto c = toRgb(grey[x], grey[static_cast<std::size_t>(w) + x], grey[2 * static_cast<std::size_t>(w) + x]);
            d[0] = c[2];
            d[1] = c[1];
            d[2] = c[0];
        }
        // The fourth slice becomes the alpha row.
        if (alpha) std::copy_n(&grey[3 * static_cast<std::size_t>(w)], w, out.AlphaGetPointer(0, y));
        },
        static_cast<std::size_t>(w) * 4);
    // On cancellation the result is dropped and this picture is left unchanged.
    if (!ok) return false;
    SetProgress(100);
    Adopt(out);
    return true;
}
