/*
 * Returns false and leaves "<operation>: <text>" as the picture's last error whenever an argument
 * is out of range, so callers can simply return the result.
 */
#include "platform/image/argcheck.h"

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

bool CheckInt(CFaceImage& image, const char* operation, const char* what, std::int64_t value, std::int64_t lo,
              std::int64_t hi)
{
    // Both bounds are inclusive: CheckInt(image, "Rotate", "angle", 400, 0, 359) fails with
    // "Rotate: angle must be from 0 to 359".
    if (value >= lo && value <= hi) return true;
    return Refuse(image, operation,
                  std::string(what) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
}

bool CheckInterpolation(CFaceImage& image, const char* operation, int method, int overflow)
{
    // The method is checked first, so at most one message is recorded.
    if (!interp::ValidMethod(method))
        return Refuse(image, operation, "unknown interpolation method " + std::to_string(method));
    if (!interp::ValidOverflow(overflow))
        return Refuse(image, operation, "unknown overflow method " + std::to_string(overflow));
    return true;
}
