/*
 * Turns the camera data of one JPEG file into a multi-line text report with one labelled line per
 * field. Fields that are zero, non-finite or empty are mostly skipped, so mainly the values the
 * file supplies are printed. Every string from the file passes through Clean and is appended as
 * data, never as a format. Numbers go through Add, which bounds them before formatting so that a
 * stray value cannot stretch a line.
 */
#include "app/dialogs/exifreport.h"

#include "app/dialogs/dialognumbers.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// File strings may hold anything: invalid UTF-8 becomes replacement
// characters, and nothing of them is ever used as a format.
QString Clean(const std::string& s)
{
    // Decoding with the string's explicit size keeps any embedded NULs, which the next line
    // removes.
    QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    text.remove(QChar(0));
    return text;
}

// "Not 0" for the file's floats: neither zero nor undefined.
bool Given(float v)
{
    return v != 0.0f && std::isfinite(v);
}

// Keeps printed numbers to a sane width whatever the file says.
double Clamped(double v)
{
    // Infinity and NaN print as 0, and anything else is held to ±1e9, so a stray 1e300 prints as
    // 1000000000.0.
    if (!std::isfinite(v)) return 0.0;
    return std::clamp(v, -1e9, 1e9);
}

void Add(QString& out, const char* format, double v)
{
    out += QString::asprintf(format, Clamped(v));
}

void Add(QString& out, const char* format, long long v)
{
    // The formats use %d, so the value is clamped into int before it is passed to the variadic
    // call.
    out += QString::asprintf(format, static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
}

void AddText(QString& out, const char* label, const std::string& value)
{
    out += QString::fromUtf8(label) + Clean(value) + "\n";
}

QString OrientationText(int orientation)
{
    // ExifReport calls this only for values above 1; an unlisted value such as 9 prints as
    // "unknown (9)".
    switch (orientation) {
    case 2: return "flip horizontal";
    case 3: return "rotate 180";
    case 4: return "flip vertical";
    case 5: return "transpose";
    case 6: return "rotate 90";
    case 7: return "transverse";
    case 8: return "rotate 270";
    default: return QString::asprintf("unknown (%d)", orientation);
    }
}

const char* EncodingText(int process)
{
    // Each text carries its own newline, because the caller appends nothing after it.
    switch (process) {
    case 192: return "Baseline\n";
    case 193: return "Extended sequential\n";
    case 194: return "Progressive\n";
    case 195: return "Lossless\n";
    case 197: return "Differential sequential\n";
    case 198: return "Differential progressive\n";
    case 199: return "Differential lossless\n";
    case 201: return "Extended sequential, arithmetic coding\n";
    case 202: return "Progressive, arithmetic coding\n";
    case 203: return "Lossless, arithmetic coding\n";
    case 205: return "Differential sequential, arithmetic coding\n";
    case 206: return "Differential progressive, arithmetic coding\n";
    case 207: return "Differential lossless, arithmetic coding\n";
    default: return "Unknown\n";
    }
}

void AddComment(QString& out, const std::string& comment)
{
    // The limit counts characters, with a surrogate pair counted as one.
    constexpr int kMaxCharacters = 1000;
    const QString all = Clean(comment);
    // Cut on a character, never inside a surrogate pair.
    int end = 0;
    // Each step takes one character: two code units for a high surrogate that has a unit after it,
    // otherwise one, so a lone high surrogate at the end counts as one.
    for (int count = 0; end < all.size() && count < kMaxCharacters; ++count)
        end += all.at(end).isHighSurrogate() && end + 1 < all.size() ? 2 : 1;
    const QString text = all.left(end);
    const QString label = "Comment      : ";
    out += label;
    for (int i = 0; i < text.size(); ++i) {
        // Each line break repeats the label so that continuation lines line up. A break that is
        // the last character adds no empty labelled line, and ExifReport writes the final newline.
        if (text.at(i) == '\n') out += i + 1 < text.size() ? "\n" + label : QString("\n");
        else out += text.at(i);
    }
}

} // namespace

CString ExifReport(const CFaceImageJPG::EXIFINFO& exif)
{
    QString out;
    // The model is printed only together with a make; a model without a make is left out.
    if (!exif.CameraMake.empty()) {
        AddText(out, "Camera make  : ", exif.CameraMake);
        AddText(out, "Camera model : ", exif.CameraModel);
    }
    if (!exif.DateTime.empty()) AddText(out, "Date/Time    : ", exif.DateTime);
    if (!exif.Version.empty()) AddText(out, "Exif version : ", exif.Version);
    // Width and height are always printed, even when they are zero.
    out += QString::asprintf("Width x Height   : %d x %d\n", exif.Width, exif.Height);
    if (Given(exif.ResolutionUnit) && Given(exif.Xresolution))
        Add(out, "X resolution (dpi) : %5.1f\n", double(exif.Xresolution) / exif.ResolutionUnit);
    if (Given(exif.ResolutionUnit) && Given(exif.Yresolution))
        Add(out, "Y resolution (dpi) : %5.1f\n", double(exif.Yresolution) / exif.ResolutionUnit);
    if (exif.Orientation > 1) out += "Orientation  : " + OrientationText(exif.Orientation) + "\n";
    if (exif.IsColor == 0) out += "Color/bw     : Black and white\n";
    // A negative FlashUsed prints no line, 0 prints No, and any positive value prints Yes.
    if (exif.FlashUsed >= 0) out += QString("Flash used   : ") + (exif.FlashUsed ? "Yes" : "No") + "\n";
    if (Given(exif.FocalLength)) {
        Add(out, "Focal length : %4.1fmm", exif.FocalLength);
        if (Given(exif.CCDWidth))
            Add(out, "  (35mm equivalent: %dmm)",
                SaturateTrunc<long long>(double(exif.FocalLength) / exif.CCDWidth * 36 + 0.5));
        out += "\n";
    }
    if (Given(exif.CCDWidth)) Add(out, "CCD width    : %4.2fmm\n", exif.CCDWidth);
    if (Given(exif.ExposureTime)) {
        Add(out, "Exposure time:%6.3f s ", exif.ExposureTime);
        // Short exposures also print as a fraction: 0.004 s gives 250 + 0.5, shown as "(1/250)".
        if (exif.ExposureTime <= 0.5f)
            Add(out, " (1/%d)", SaturateTrunc<long long>(1.0 / double(exif.ExposureTime) + 0.5));
        out += "\n";
    }
    if (Given(exif.Brightness)) Add(out, "Brightness : %6.3f\n", exif.Brightness);
    if (Given(exif.ApertureFNumber)) Add(out, "Aperture     : f/%3.1f\n", exif.ApertureFNumber);
    if (Given(exif.Distance)) {
        // Given already excludes zero, so every negative distance prints Infinite.
        if (exif.Distance < 0) out += "Focus dist.  : Infinite\n";
        else Add(out, "Focus dist.  : %4.2fm\n", exif.Distance);
    }
    // The cast selects the integer overload of Add.
    if (exif.ISOequivalent != 0) Add(out, "ISO equiv.   : %2d\n", static_cast<long long>(exif.ISOequivalent));
    if (Given(exif.ExposureBias)) Add(out, "Exposure bias:%4.2f\n", exif.ExposureBias);
    // 0 prints nothing, 1 to 3 name a light source, and any other value, negative ones included,
    // prints cloudy.
    switch (exif.Whitebalance) {
    case 0: break;
    case 1: out += "Whitebalance : sunny\n"; break;
    case 2: out += "Whitebalance : fluorescent\n"; break;
    case 3: out += "Whitebalance : incandescent\n"; break;
    default: out += "Whitebalance : cloudy\n"; break;
    }
    switch (exif.MeteringMode) {
    case 2: out += "Metering Mode: center weight\n"; break;
    case 3: out += "Metering Mode: spot\n"; break;
    case 5: out += "Metering Mode: matrix\n"; break;
    default: break;
    }
    switch (exif.ExposureProgram) {
    case 2: out += "Exposure     : program (auto)\n"; break;
    case 3: out += "Exposure     : aperture priority (semi-auto)\n"; break;
    case 4: out += "Exposure     : shutter priority (semi-auto)\n"; break;
    default: break;
    }
    switch (exif.CompressionLevel) {
    case 1: out += "Jpeg Quality : basic\n"; break;
    case 2: out += "Jpeg Quality : normal\n"; break;
    case 4: out += "Jpeg Quality : fine\n"; break;
    default: break;
    }
    // The encoding line is always written, with Unknown for an unlisted process.
    out += QString("Encoding      : ") + EncodingText(exif.Process);
    if (!exif.Comments.empty()) AddComment(out, exif.Comments);
    // A blank line ends the report; it also closes the last line of a comment.
    out += "\n";
    return CString(out.toStdString());
}
