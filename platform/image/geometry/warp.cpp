// Warp: the anatomy of every operation that samples a new picture through the
// interpolation core (rotation, skew, rotated crop, circle transforms).
#include <new>
#include <string>
#include <vector>

#include "platform/image/argcheck.h"
#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"
#include "platform/image/geometry/interpolate.h"
#include "platform/image/pixelrow.h"
#include "platform/image/rowbands.h"

namespace {

// Samples one output row. Pixel x is read at source position (xs[x], ys[x]) with method M over C
// colour channels. acc holds the C channel values followed by alpha at acc[C], and each is rounded
// to a byte. Alpha is written only when withAlpha.
template <int M, int C>
void SampleRow(const ChannelSource& src, const float* background, int overflow, bool withAlpha,
               const std::uint8_t* alpha, const double* xs, const double* ys, int count, std::uint8_t* out,
               std::uint8_t* outAlpha)
{
    // The view starts at source row 0 with the source stride, and carries the separate alpha plane
    // (or null) and the width that Sample needs to reach neighbouring pixels.
    const interp::BytePixels<C> px{src.Row(0), src.Stride(), alpha, src.Width()};
    float acc[C + 1];
    for (int x = 0; x < count; ++x) {
        interp::Sample<M>(px, src.Width(), src.Height(), overflow, background, withAlpha, xs[x], ys[x], acc);
        for (int c = 0; c < C; ++c) out[x * C + c] = interp::ToByte(acc[c]);
        if (withAlpha) outAlpha[x] = interp::ToByte(acc[C]);
    }
}

}  // namespace

// Builds a picture of outWidth x outHeight in which each output row y gets its source coordinates
// from rowMap(y, xs, ys), filling outWidth entries each. Those coordinates are then sampled, or
// read by nearest index for palette pictures under the nearest method. The result replaces dst, or
// this picture when dst is null.
bool CFaceImage::Warp(const char* operation, int outWidth, int outHeight, int method, int overflow,
                      const RGBQUAD* colour, const std::function<void(int, double*, double*)>& rowMap,
                      CFaceImage* dst)
{
    // Fails with the picture's last error set when the method or overflow mode is not accepted for
    // this picture, or when the output size is outside the pixel cap.
    if (!CheckInterpolation(*this, operation, method, overflow)) return false;
    if (!kitops::CheckSize(*this, operation, outWidth, outHeight)) return false;
    // With no colour given, targets that fall outside the picture take white.
    const RGBQUAD bg = colour ? *colour : interp::kWhite;
    // Nearest samples of a palette picture are its own indices: depth and palette stay.
    const bool indices = method == interp::kNearest && m_bpp <= 8;
    // An alpha plane is made when the source has one, or when transparent overflow needs somewhere
    // to mark targets that fall outside the picture.
    const bool withAlpha = !m_alpha.empty() || overflow == interp::kTransparent;
    ChannelSource source;
    // Only the sampling path reads through a ChannelSource; the index path reads the packed bits
    // directly.
    if (!indices && !source.Init(*this)) return false;
    CFaceImage out;
    try {
        // The output keeps the palette depth for indices, and otherwise takes the channel depth of
        // the source view.
        if (!CreateLike(out, outWidth, outHeight, indices ? m_bpp : source.Bpp())) return false;
        if (indices) out.m_palette = m_palette;
        else DropPaletteTransparency(out, source);
        // Alpha and selection get one byte per output pixel. The allocations sit inside the try so
        // that bad_alloc becomes an error and not an exception.
        if (withAlpha) out.m_alpha.resize(static_cast<std::size_t>(outWidth) * outHeight);
        if (!m_selection.empty()) out.m_selection.resize(static_cast<std::size_t>(outWidth) * outHeight);
    } catch (const std::bad_alloc&) {
        SetLastError((std::string(operation) + ": not enough memory").c_str());
        return false;
    }
    const std::uint8_t* alpha = m_alpha.empty() ? nullptr : m_alpha.data();
    const int channels = indices ? 0 : source.Channels();
    // Background is in blue, green, red, alpha order to match the byte order of three-channel
    // rows. A one-channel source uses slot 0 for grey and slot 1 for alpha, the same layout
    // SampleRow reads from acc.
    float background[4] = {float(bg.rgbBlue), float(bg.rgbGreen), float(bg.rgbRed), float(bg.rgbReserved)};
    if (channels == 1) {
        background[0] = GrayOf(bg.rgbRed, bg.rgbGreen, bg.rgbBlue);
        background[1] = bg.rgbReserved;
    }
    // Index written for targets with no source pixel: the palette entry nearest the background
    // colour.
    const std::uint8_t bgIndex = indices ? GetNearestIndex(bg) : 0;

    // Each band gets its own xs/ys buffers, so bands never share coordinates. rowMap is called
    // once per output row from whichever band holds it, so it must not rely on the order of calls.
    const bool done = RunRowBands(*this, outHeight, outWidth, [&](int begin, int end) {
        std::vector<double> xs(outWidth), ys(outWidth);
        for (int y = begin; y < end; ++y) {
            rowMap(y, xs.data(), ys.data());
            std::uint8_t* row = out.GetBits(y);
            std::uint8_t* rowAlpha = withAlpha ? &out.m_alpha[static_cast<std::size_t>(y) * outWidth] : nullptr;
            // The nearest pass runs for index pictures, and also whenever a selection exists: the
            // selection is always carried by nearest pixel, even when colours are interpolated
            // below.
            if (indices || !m_selection.empty()) {
                // Nearest pixel of each target: palette index, alpha and selection.
                for (int x = 0; x < outWidth; ++x) {
                    interp::Taps tx, ty;
                    interp::AxisTaps<interp::kNearest>(xs[x], m_width, overflow, tx);
                    interp::AxisTaps<interp::kNearest>(ys[x], m_height, overflow, ty);
                    const int sx = tx.index[0], sy = ty.index[0];
                    // A target counts as inside only when both axes give a non-negative index that
                    // is not flagged outside. The selection of a target that is not inside is 0.
                    const bool inside = sx >= 0 && sy >= 0 && !tx.outside[0] && !ty.outside[0];
                    if (!m_selection.empty())
                        out.m_selection[static_cast<std::size_t>(y) * outWidth + x] =
                            inside ? m_selection[static_cast<std::size_t>(sy) * m_width + sx] : 0;
                    if (!indices) continue;
                    // A negative index on either axis means no source pixel, so the target takes
                    // the background index and the background alpha.
                    if (sx < 0 || sy < 0) {
                        SetRowIndex(row, m_bpp, x, bgIndex);
                        if (withAlpha) rowAlpha[x] = bg.rgbReserved;
                        continue;
                    }
                    SetRowIndex(row, m_bpp, x, RowIndex(GetBits(sy), m_bpp, sx));
                    // Under transparent overflow, targets that are not inside become fully
                    // transparent. Otherwise they take the source alpha, or 255 when the source
                    // has none.
                    if (withAlpha)
                        rowAlpha[x] = overflow == interp::kTransparent && !inside ? 0
                                      : alpha ? alpha[static_cast<std::size_t>(sy) * m_width + sx]
                                              : 255;
                }
            }
            if (indices) continue;
            // WithMethod turns the runtime method into a compile-time constant M, so that
            // Sample<M> is built once per method rather than branching per pixel.
            interp::WithMethod(method, [&](auto m) {
                constexpr int M = decltype(m)::value;
                if (channels == 1)
                    SampleRow<M, 1>(source, background, overflow, withAlpha, alpha, xs.data(), ys.data(), outWidth,
                                    row, rowAlpha);
                else
                    SampleRow<M, 3>(source, background, overflow, withAlpha, alpha, xs.data(), ys.data(), outWidth,
                                    row, rowAlpha);
            });
        }
    });
    // On failure the band runner has set the reason, and neither this picture nor dst has been
    // touched, because `out` is simply dropped.
    if (!done) return false;
    SetProgress(100);
    (dst ? dst : this)->Adopt(out);
    return true;
}
