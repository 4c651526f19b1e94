// FFT2: the 2-D discrete Fourier transform of a picture pair, on FFTW.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"
#include "platform/image/kitops.h"
#include "platform/image/rowbands.h"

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

// FFTW plans of one size, made and destroyed under the planner lock.
class Plans {
public:
    ~Plans()
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        for (fftwf_plan p : m_plans)
            if (p) fftwf_destroy_plan(p);
    }
    // count transforms of length n, elements stride apart, each dist after the last.
    fftwf_plan Add(int n, int count, int stride, int dist, fftwf_complex* data, int sign)
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        fftwf_plan p = fftwf_plan_many_dft(1, &n, count, data, nullptr, stride, dist, data, nullptr, stride, dist,
                                           sign, FFTW_ESTIMATE | FFTW_UNALIGNED);
        m_plans.push_back(p);
        return p;
    }

private:
    std::vector<fftwf_plan> m_plans;
};

// The 2-D transform in place as a pass over the rows and one over blocks of
// columns, on the kit's row bands: the picture's cancel value is seen between
// rows and blocks, not only after the whole transform.
bool Transform(CFaceImage& image, fftwf_complex* data, int tw, int th, bool forward)
{
    constexpr int kBlock = 16;  // columns per transform: neighbours share cache lines
    const int sign = forward ? FFTW_FORWARD : FFTW_BACKWARD;
    Plans plans;
    fftwf_plan row = plans.Add(tw, 1, 1, tw, data, sign);
    fftwf_plan block = plans.Add(th, std::min(kBlock, tw), tw, 1, data, sign);
    fftwf_plan rest = tw % kBlock && tw > kBlock ? plans.Add(th, tw % kBlock, tw, 1, data, sign) : block;
    if (!row || !block || !rest) {
        image.SetLastError("FFT2: no transform plan for this size");
        return false;
    }
    // A band of rows or blocks is long on a large picture: cancel is polled
    // before each transform too.
    const bool rows = RunRowBands(image, th, tw, [&](int begin, int end) {
        for (int y = begin; y < end && !image.GetEscape(); ++y) {
            fftwf_complex* r = data + static_cast<std::size_t>(y) * tw;
            fftwf_execute_dft(row, r, r);
        }
    }, 30, 60);
    if (!rows) return false;
    const int blocks = (tw + kBlock - 1) / kBlock;
    return RunRowBands(image, blocks, std::int64_t(th) * kBlock, [&](int begin, int end) {
        for (int b = begin; b < end && !image.GetEscape(); ++b) {
            fftwf_complex* column = data + static_cast<std::size_t>(b) * kBlock;
            fftwf_execute_dft(b == blocks - 1 && tw % kBlock ? rest : block, column, column);
        }
    }, 60, 90);
}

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
    // Zeroed in bands: the padding stays 0, and a large buffer costs its
    // page faults on every core, with cancel seen between bands.
    if (!RunRowBands(*this, th, tw, [&](int begin, int end) {
            std::fill(a + static_cast<std::size_t>(begin) * tw, a + static_cast<std::size_t>(end) * tw,
                      std::complex<float>());
        }, 0, 10))
        return false;
    // The spectrum shows frequency ((x - tw/2) mod tw, (y - th/2) mod th) at (x, y).
    auto shifted = [tw, th](int x, int y) {
        return static_cast<std::size_t>((y + th - th / 2) % th) * tw + static_cast<std::size_t>((x + tw - tw / 2) % tw);
    };
    bool identity[2] = {};
    for (int k = 0; k < 2; ++k) identity[k] = inputs[k] && HasIdentityGrayPalette(*inputs[k]);
    const bool forward = direction == 1;
    bool ok = RunRowBands(*this, h, w, [&](int begin, int end) {
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(w) * 2);
        std::uint8_t* grey = scratch.data();
        for (int y = begin; y < end; ++y) {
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
        }
    }, 10, 30);
    if (!ok) return false;

    if (!Transform(*this, buffer.data, tw, th, forward)) return false;
    const double scale = forward ? 1.0 / static_cast<double>(n) : 1.0;
    ok = RunRowBands(*this, th, tw, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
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
        }
    }, 90, 100);
    if (!ok) return false;
    for (int k = 0; k < 2; ++k)
        if (targets[k]) targets[k]->Adopt(results[k]);
    SetProgress(100);
    return true;
}
