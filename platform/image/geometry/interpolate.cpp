// GetPixelColorInterpolated: one sample of the interpolation core.
#include "platform/image/faceimage.h"
#include "platform/image/geometry/interpolate.h"
#include "platform/image/greypalette.h"

RGBQUAD CFaceImage::GetPixelColorInterpolated(double x, double y, int method, int overflow,
                                              const RGBQUAD* colour) const
{
    // An invalid picture, method or overflow rule gives an all-zero colour.
    if (!IsValid() || !interp::ValidMethod(method) || !interp::ValidOverflow(overflow)) return RGBQUAD{};
    const RGBQUAD bg = colour ? *colour : interp::kWhite;
    const std::uint8_t* alpha = m_alpha.empty() ? nullptr : m_alpha.data();
    float acc[4];
    RGBQUAD out{};
    // 8-bit pictures with an identity grey palette hold grey levels directly. They are sampled as
    // one channel plus alpha, with the background reduced to its grey.
    if (m_bpp == 8 && HasIdentityGrayPalette(*this)) {
        const float background[2] = {float(GrayOf(bg.rgbRed, bg.rgbGreen, bg.rgbBlue)), float(bg.rgbReserved)};
        const interp::BytePixels<1> px{m_bits.data(), m_effWidth, alpha, m_width};
        // WithMethod turns the method chosen at run time into a template argument, so Sample is
        // built for each kernel.
        interp::WithMethod(method, [&](auto m) {
            interp::Sample<decltype(m)::value>(px, m_width, m_height, overflow, background, true, x, y, acc);
        });
        // The single grey result is written to all three colour channels.
        out.rgbBlue = out.rgbGreen = out.rgbRed = interp::ToByte(acc[0]);
        out.rgbReserved = interp::ToByte(acc[1]);
        return out;
    }
    float background[4] = {float(bg.rgbBlue), float(bg.rgbGreen), float(bg.rgbRed), float(bg.rgbReserved)};
    // On other grey pictures, the background is made grey as well, so edge blends stay grey.
    if (IsGrayScale()) background[0] = background[1] = background[2] = GrayOf(bg.rgbRed, bg.rgbGreen, bg.rgbBlue);
    auto sample = [&](const auto& px) {
        interp::WithMethod(method, [&](auto m) {
            interp::Sample<decltype(m)::value>(px, m_width, m_height, overflow, background, true, x, y, acc);
        });
    };
    // 24-bit pixels are read directly; other depths go through the palette. Both paths fill acc in
    // the order blue, green, red, alpha.
    if (m_bpp == 24) {
        sample(interp::BytePixels<3>{m_bits.data(), m_effWidth, alpha, m_width});
    } else {
        sample(interp::PalettePixels{m_bits.data(), m_effWidth, alpha, m_width, m_bpp,
                                     reinterpret_cast<const std::uint8_t*>(m_palette.data())});
    }
    out.rgbBlue = interp::ToByte(acc[0]);
    out.rgbGreen = interp::ToByte(acc[1]);
    out.rgbRed = interp::ToByte(acc[2]);
    out.rgbReserved = interp::ToByte(acc[3]);
    return out;
}
