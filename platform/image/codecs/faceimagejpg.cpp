// The markers of a JPEG file: frame, comment and the EXIF block (libexif).
#include "platform/image/faceimagejpg.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// JPEG marker codes, the byte that follows 0xFF.
constexpr int kMarkerSos = 0xDA, kMarkerEoi = 0xD9, kMarkerCom = 0xFE, kMarkerApp1 = 0xE1;

bool IsStartOfFrame(int marker)
{
    // The frame-header markers of the JPEG standard: 0xC4, 0xC8 and 0xCC fall in the range but are
    // not frame headers.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A file's LONG and RATIONAL values reach 4e9, past int: they saturate.
int ToInt(double v)
{
    // NaN becomes 0 and out-of-range values clamp: 4e9 gives INT_MAX.
    if (std::isnan(v)) return 0;
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Reads typed values from loaded EXIF data that it does not own. The byte order is taken once, at
// construction.
class ExifReader {
public:
    explicit ExifReader(ExifData* data) : m_data(data), m_order(exif_data_get_byte_order(data)) {}

    // The entry from the main picture's directory or the EXIF directory.
    ExifEntry* Find(ExifTag tag) const
    {
        // IFD 0 is searched first, so a tag found there wins over the same tag in the EXIF
        // directory.
        for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF})
            if (ExifEntry* e = exif_content_get_entry(m_data->ifd[ifd], tag)) return e;
        return nullptr;
    }

    // First value of a numeric entry; fallback when missing or not numeric.
    double Number(ExifTag tag, double fallback = 0) const
    {
        const ExifEntry* e = Find(tag);
        // Only the first component is read; the size check makes sure the data holds at least one.
        if (!e || !e->data || e->components == 0) return fallback;
        const size_t size = exif_format_get_size(e->format);
        if (size == 0 || e->size < size) return fallback;
        switch (e->format) {
        case EXIF_FORMAT_BYTE: return e->data[0];
        case EXIF_FORMAT_SHORT: return exif_get_short(e->data, m_order);
        case EXIF_FORMAT_SSHORT: return exif_get_sshort(e->data, m_order);
        case EXIF_FORMAT_LONG: return exif_get_long(e->data, m_order);
        case EXIF_FORMAT_SLONG: return exif_get_slong(e->data, m_order);
        case EXIF_FORMAT_RATIONAL: {
            const ExifRational r = exif_get_rational(e->data, m_order);
            // A zero denominator falls back instead of dividing.
            return r.denominator ? double(r.numerator) / r.denominator : fallback;
        }
        case EXIF_FORMAT_SRATIONAL: {
            const ExifSRational r = exif_get_srational(e->data, m_order);
            return r.denominator ? double(r.numerator) / r.denominator : fallback;
        }
        default: return fallback;
        }
    }

    int Integer(ExifTag tag, int fallback = 0) const { return ToInt(Number(tag, fallback)); }

    std::string Text(ExifTag tag) const
    {
        const ExifEntry* e = Find(tag);
        if (!e || !e->data || (e->format != EXIF_FORMAT_ASCII && e->format != EXIF_FORMAT_UNDEFINED)) return {};
        // Keeps the text up to the first NUL and drops trailing spaces. UNDEFINED is accepted too,
        // since some text tags use that format.
        std::string text(reinterpret_cast<const char*>(e->data), e->size);
        if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // Subject distance: a numerator of all ones means infinity.
    double Distance() const
    {
        const ExifEntry* e = Find(EXIF_TAG_SUBJECT_DISTANCE);
        if (e && e->format == EXIF_FORMAT_RATIONAL && e->size >= 8) {
            const ExifRational r = exif_get_rational(e->data, m_order);
            // -1 stands for infinity; all other values go through Number.
            if (r.numerator == 0xFFFFFFFFu) return -1.0;
        }
        return Number(EXIF_TAG_SUBJECT_DISTANCE);
    }

private:
    ExifData* m_data;
    ExifByteOrder m_order;
};

void ReadExifBlock(const std::vector<std::uint8_t>& block, CFaceImageJPG::EXIFINFO& info)
{
    ExifData* data = exif_data_new();
    if (!data) return;
    // Read the file as it is: no defaults added for tags it lacks.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The whole APP1 payload, starting with its "Exif\0\0" header, goes to libexif.
    exif_data_load_data(data, block.data(), static_cast<unsigned int>(block.size()));
    const ExifReader exif(data);
    // IsExif becomes true for any APP1 block carrying the Exif header, whatever libexif managed to
    // load from it.
    info.IsExif = true;
    info.Version = exif.Text(EXIF_TAG_EXIF_VERSION).substr(0, 4);
    info.CameraMake = exif.Text(EXIF_TAG_MAKE);
    info.CameraModel = exif.Text(EXIF_TAG_MODEL);
    info.DateTime = exif.Text(EXIF_TAG_DATE_TIME_ORIGINAL);
    // Falls back to the plain DateTime tag when DateTimeOriginal is missing.
    if (info.DateTime.empty()) info.DateTime = exif.Text(EXIF_TAG_DATE_TIME);
    info.Orientation = exif.Integer(EXIF_TAG_ORIENTATION);
    // Defaults to -1, so a missing flash tag is told apart from 0.
    info.FlashUsed = exif.Integer(EXIF_TAG_FLASH, -1);
    info.FocalLength = static_cast<float>(exif.Number(EXIF_TAG_FOCAL_LENGTH));
    info.ExposureTime = static_cast<float>(exif.Number(EXIF_TAG_EXPOSURE_TIME));
    info.ApertureFNumber = static_cast<float>(exif.Number(EXIF_TAG_FNUMBER));
    if (info.ApertureFNumber == 0) {
        const double apex = exif.Number(EXIF_TAG_APERTURE_VALUE);
        // Converts an APEX aperture to an f-number as 2^(apex/2): apex 4 gives exp(4 · ln 2 · 0.5)
        // = 4.0.
        if (apex != 0) info.ApertureFNumber = static_cast<float>(std::exp(apex * std::log(2.0) * 0.5));
    }
    info.Distance = static_cast<float>(exif.Distance());
    info.ExposureBias = static_cast<float>(exif.Number(EXIF_TAG_EXPOSURE_BIAS_VALUE));
    info.Whitebalance = exif.Integer(EXIF_TAG_WHITE_BALANCE);
    info.MeteringMode = exif.Integer(EXIF_TAG_METERING_MODE);
    info.ExposureProgram = exif.Integer(EXIF_TAG_EXPOSURE_PROGRAM);
    info.ISOequivalent = exif.Integer(EXIF_TAG_ISO_SPEED_RATINGS);
    info.CompressionLevel = ToInt(std::round(exif.Number(EXIF_TAG_COMPRESSED_BITS_PER_PIXEL)));
    info.Brightness = static_cast<float>(exif.Number(EXIF_TAG_BRIGHTNESS_VALUE));
    info.Xresolution = static_cast<float>(exif.Number(EXIF_TAG_X_RESOLUTION));
    info.Yresolution = static_cast<float>(exif.Number(EXIF_TAG_Y_RESOLUTION));
    switch (exif.Integer(EXIF_TAG_RESOLUTION_UNIT)) {
    // Unit 2 (inches) gives 1 and unit 3 (centimetres) gives 1/2.54; any other value gives 0.
    case 2: info.ResolutionUnit = 1.0f; break;
    case 3: info.ResolutionUnit = 1.0f / 2.54f; break;
    default: info.ResolutionUnit = 0; break;
    }
    info.FocalplaneXRes = static_cast<float>(exif.Number(EXIF_TAG_FOCAL_PLANE_X_RESOLUTION));
    info.FocalplaneYRes = static_cast<float>(exif.Number(EXIF_TAG_FOCAL_PLANE_Y_RESOLUTION));
    switch (exif.Integer(EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT)) {
    case 1:
    // Millimetres per focal-plane unit: inch 25.4, centimetre 10, millimetre 1, micrometre 0.001.
    // Unit 1 is treated like inches.
    case 2: info.FocalplaneUnits = 25.4f; break;
    case 3: info.FocalplaneUnits = 10.0f; break;
    case 4: info.FocalplaneUnits = 1.0f; break;
    case 5: info.FocalplaneUnits = 0.001f; break;
    default: info.FocalplaneUnits = 0; break;
    }
    // Uses the EXIF pixel width, or the frame width when that tag is missing. Example: 3000 pixels
    // at 4000 per inch gives 3000 · 25.4 / 4000 = 19.05 mm.
    const double exifWidth = exif.Number(EXIF_TAG_PIXEL_X_DIMENSION, info.Width);
    if (info.FocalplaneXRes != 0 && info.FocalplaneUnits != 0)
        info.CCDWidth = static_cast<float>(exifWidth * info.FocalplaneUnits / info.FocalplaneXRes);
    // Frees the data that exif_data_new created; exif and its entries are not used after this.
    exif_data_unref(data);
}

}  // namespace

bool CFaceImageJPG::DecodeExif(std::FILE* file)
{
    // Wraps the FILE in a stream and uses the stream overload.
    CImageIOFile stream(file);
    return DecodeExif(&stream);
}

bool CFaceImageJPG::DecodeExif(CImageFile* file)
{
    // Resets the info so fields from an earlier call do not carry over.
    m_exifInfo = EXIFINFO{};
    // The file must begin with the start-of-image bytes 0xFF 0xD8.
    if (!file || file->GetC() != 0xFF || file->GetC() != 0xD8) {
        SetLastError("Not a JPEG file");
        return false;
    }
    std::vector<std::uint8_t> segment;
    std::vector<std::uint8_t> exifBlock;
    for (;;) {
        // Any byte other than 0xFF where a marker should be, a short read or EOF ends the scan.
        // The information gathered so far is kept.
        long c = file->GetC();
        if (c != 0xFF) break;
        while (c == 0xFF) c = file->GetC();  // fill bytes
        if (c == EOF) break;
        const int marker = static_cast<int>(c);
        // After start-of-scan comes entropy-coded data, and EOI ends the image, so no further
        // headers are read.
        if (marker == kMarkerSos || marker == kMarkerEoi) break;
        std::uint8_t lengthBytes[2];
        if (!file->ReadExact(lengthBytes, 2)) break;
        // The big-endian length counts its own two bytes: 0x0010 gives 14 payload bytes.
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];
        if (length < 2) break;
        segment.resize(static_cast<size_t>(length - 2));
        if (!file->ReadExact(segment.data(), segment.size())) break;
        if (marker == kMarkerCom) {
            // Keeps text up to the first NUL; a later comment segment replaces an earlier one.
            m_exifInfo.Comments.assign(segment.begin(), segment.end());
            m_exifInfo.Comments = m_exifInfo.Comments.substr(0, m_exifInfo.Comments.find('\0'));
        } else if (marker == kMarkerApp1 && exifBlock.empty() && segment.size() > 6 &&
                   std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
            exifBlock = segment;
        } else if (IsStartOfFrame(marker) && segment.size() >= 6) {
            // Frame payload: precision at 0, height at 1 and 2, width at 3 and 4, component count
            // at 5. Three or more components count as colour.
            m_exifInfo.Process = marker;
            m_exifInfo.Height = (segment[1] << 8) | segment[2];
            m_exifInfo.Width = (segment[3] << 8) | segment[4];
            m_exifInfo.IsColor = segment[5] >= 3 ? 1 : 0;
        }
    }
    // The frame comes after the EXIF block in the file: read the block last
    // so the CCD width can fall back on the frame width.
    if (!exifBlock.empty()) ReadExifBlock(exifBlock, m_exifInfo);
    // Also reached when the file has no Exif APP1 segment at all.
    if (!m_exifInfo.IsExif) SetLastError("No EXIF data");
    return m_exifInfo.IsExif;
}
