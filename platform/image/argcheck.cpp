#include "platform/image/argcheck.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/image/faceimage.h"
#include "platform/image/geometry/interpolate.h"

namespace {

bool Refuse(CFaceImage& image, const char* operation, const std::string& text)
{
    image.SetLastError((std::string(operation) + ": " + text).c_str());
    return false;
}

}  // namespace

bool CheckReal(CFaceImage& image, const char* operation, const char* what, double value, double lo, double hi)
{
    if (std::isfinite(value) && value >= lo && value <= hi) return true;
    char text[160];
    std::snprintf(text, sizeof text, "%s must be a number from %g to %g", what, lo, hi);
    return Refuse(image, operation, text);
}

bool CheckInt(CFaceImage& image, const char* operation, const char* what, std::int64_t value, std::int64_t lo,
              std::int64_t hi)
{
    if (value >= lo && value <= hi) return true;
    return Refuse(image, operation,
                  std::string(what) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
}

bool CheckSize(CFaceImage& image, const char* operation, std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1)
        return Refuse(image, operation, "invalid size " + std::to_string(width) + " x " + std::to_string(height));
    if (static_cast<std::uint64_t>(width) > CFaceImage::kMaxPixels ||
        static_cast<std::uint64_t>(height) > CFaceImage::kMaxPixels ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > CFaceImage::kMaxPixels)
        return Refuse(image, operation,
                      "picture too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    return true;
}

bool CheckInterpolation(CFaceImage& image, const char* operation, int method, int overflow)
{
    if (!interp::ValidMethod(method))
        return Refuse(image, operation, "unknown interpolation method " + std::to_string(method));
    if (!interp::ValidOverflow(overflow))
        return Refuse(image, operation, "unknown overflow method " + std::to_string(overflow));
    return true;
}
