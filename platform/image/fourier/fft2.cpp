// FFT2: the 2-D discrete Fourier transform of a picture pair, on FFTW.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>

#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"
#include "platform/image/kitops.h"

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerMutex()
{
    static std::mutex m;
    return m;
}

constexpr double kPi = 3.14159265358979323846;
// The largest |F| of a forward transform: 255 * sqrt(2) (real and imaginary
// inputs both 255), which the log scale maps to 255.
const double kLogScale = std::log1p(255.0 * std::sqrt(2.0));

std::uint8_t Clamp(double v)
{
    const double r = std::floor(v + 0.5);
    return static_cast<std::uint8_t>(r <= 0 ? 0 : r >= 255 ? 255 : r);
}

std::uint8_t EncodeSigned(double v)
{
    const double m = std::floor(127.0 * std::log1p(std::fabs(v)) / kLogScale + 0.5);
    return static_cast<std::uint8_t>(128 + (v < 0 ? -std::min(m, 127.0) : std::min(m, 127.0)));
}

double DecodeSigned(std::uint8_t b)
{
    const double m = std::expm1(std::abs(b - 128) / 127.0 * kLogScale);
    return b < 128 ? -m : m;
}

std::uint8_t EncodeMagnitude(double v) { return Clamp(255.0 * std::log1p(v) / kLogScale); }

std::uint8_t EncodePhase(double arg) { return Clamp((arg + kPi) * 255.0 / (2.0 * kPi)); }

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

struct FftwBuffer {
    fftwf_complex* data = nullptr;
    explicit FftwBuffer(std::size_t n) : data(fftwf_alloc_complex(n)) {}
    ~FftwBuffer() { fftwf_free(data); }
    FftwBuffer(const FftwBuffer&) = delete;
    FftwBuffer& operator=(const FftwBuffer&) = delete;
};

}  // namespace

bool CFaceImage::FFT2(CFaceImage* srcRe, CFaceImage* srcIm, CFaceImage* dstRe, CFaceImage* dstIm, long direction,
                      bool force, bool magnitude)
{
    if (direction != 1 && direction != -1) {
        SetLastError("FFT2: direction must be 1 or -1");
        return false;
    }
    CFaceImage* inputs[2] = {srcRe && srcRe->IsValid() ? srcRe : nullptr, srcIm && srcIm->IsValid() ? srcIm : nullptr};
    if (!inputs[0] && !inputs[1]) {
        SetLastError("FFT2: no picture to transform");
        return false;
    }
    const CFaceImage& first = inputs[0] ? *inputs[0] : *inputs[1];
    const int w = first.GetWidth(), h = first.GetHeight();
    if (inputs[0] && inputs[1] && (inputs[1]->GetWidth() != w || inputs[1]->GetHeight() != h)) {
        SetLastError("FFT2: the real and imaginary pictures differ in size");
        return false;
    }
    const int tw = force ? NextPowerOfTwo(w) : w;
    const int th = force ? NextPowerOfTwo(h) : h;
    if (!kitops::CheckSize(*this, "FFT2", tw, th)) return false;
    CFaceImage* targets[2] = {dstRe ? dstRe : srcRe, dstIm ? dstIm : srcIm};
    CFaceImage results[2];
    for (int k = 0; k < 2; ++k)
        if (targets[k] && !results[k].Create(tw, th, 8)) {
            SetLastError(results[k].GetLastError());
            return false;
        }
    const std::size_t n = static_cast<std::size_t>(tw) * th;
    FftwBuffer buffer(n);
    if (!buffer.data) {
        SetLastError("FFT2: not enough memory");
        return false;
    }
    std::complex<float>* a = reinterpret_cast<std::complex<float>*>(buffer.data);
    std::fill(a, a + n, std::complex<float>());
    // The spectrum shows frequency ((x - tw/2) mod tw, (y - th/2) mod th) at (x, y).
    auto shifted = [tw, th](int x, int y) {
        return static_cast<std::size_t>((y + th - th / 2) % th) * tw + static_cast<std::size_t>((x + tw - tw / 2) % tw);
    };
    bool identity[2] = {};
    for (int k = 0; k < 2; ++k) identity[k] = inputs[k] && HasIdentityGrayPalette(*inputs[k]);
    const bool forward = direction == 1;
    bool ok = kitops::ForEachRow(
        *this, h, static_cast<std::uint64_t>(w),
        [&](int y, std::uint8_t* grey) {
            for (int k = 0; k < 2; ++k) {
                if (!inputs[k]) continue;
                kitops::ReadRowGrey(*inputs[k], y, grey + static_cast<std::size_t>(k) * w, identity[k]);
            }
            for (int x = 0; x < w; ++x) {
                const std::uint8_t re = inputs[0] ? grey[x] : 0;
                const std::uint8_t im = inputs[1] ? grey[static_cast<std::size_t>(w) + x] : 0;
                if (forward) {
                    a[static_cast<std::size_t>(y) * tw + x] = {float(re), float(im)};
                } else {
                    a[shifted(x, y)] = {inputs[0] ? float(DecodeSigned(re)) : 0.0f,
                                        inputs[1] ? float(DecodeSigned(im)) : 0.0f};
                }
            }
        },
        static_cast<std::size_t>(w) * 2);
    if (!ok) return false;

    fftwf_plan plan;
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        plan = fftwf_plan_dft_2d(th, tw, buffer.data, buffer.data, forward ? FFTW_FORWARD : FFTW_BACKWARD,
                                 FFTW_ESTIMATE);
    }
    if (!plan) {
        SetLastError("FFT2: no transform plan for this size");
        return false;
    }
    fftwf_execute(plan);
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftwf_destroy_plan(plan);
    }
    const double scale = forward ? 1.0 / static_cast<double>(n) : 1.0;
    ok = kitops::ForEachRow(*this, th, static_cast<std::uint64_t>(tw), [&](int y) {
        std::uint8_t* outRe = targets[0] ? results[0].GetBits(y) : nullptr;
        std::uint8_t* outIm = targets[1] ? results[1].GetBits(y) : nullptr;
        for (int x = 0; x < tw; ++x) {
            const std::complex<double> v =
                std::complex<double>(a[forward ? shifted(x, y) : static_cast<std::size_t>(y) * tw + x]) * scale;
            std::uint8_t one, two;
            if (magnitude) {
                const double m = std::abs(v);
                one = forward ? EncodeMagnitude(m) : Clamp(m);
                two = EncodePhase(std::arg(v));
            } else if (forward) {
                one = EncodeSigned(v.real());
                two = EncodeSigned(v.imag());
            } else {
                one = Clamp(v.real());
                two = Clamp(v.imag());
            }
            if (outRe) outRe[x] = one;
            if (outIm) outIm[x] = two;
        }
    });
    if (!ok) return false;
    for (int k = 0; k < 2; ++k)
        if (targets[k]) targets[k]->Adopt(results[k]);
    SetProgress(100);
    return true;
}
