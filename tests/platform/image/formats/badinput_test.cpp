// Damaged, truncated and oversized files: refused with a reason, never a crash.
#include "tests/platform/image/formats/formatsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>

using namespace formattest;

namespace {

// The formats each fuzz regression is decoded as; unlike the truncation test's list, it includes
// WMF.
const int kTypes[] = {FORMAT_ICO, FORMAT_TGA, FORMAT_PCX, FORMAT_WBMP, FORMAT_WMF, FORMAT_JP2,
                      FORMAT_JPC, FORMAT_PGX, FORMAT_PNM, FORMAT_RAS};

// Passes only if the decode returns false, the image is left invalid and the last error is not
// empty; a given reason must also appear somewhere in that error. The label what starts every
// failure message.
void ExpectRefused(const Bytes& data, int type, const std::string& what, const char* reason = nullptr)
{
    CFaceImage image;
    EXPECT_FALSE(DecodeBytes(image, data, type)) << what;
    EXPECT_FALSE(image.IsValid()) << what;
    const std::string error = image.GetLastError();
    EXPECT_NE(error, "") << what;
    if (reason) {
        EXPECT_NE(error.find(reason), std::string::npos) << what << ": " << error;
    }
}

// Every writable format, cut short at several places.
TEST(BadInput, TruncatedFilesAreRefused)
{
    for (const int type : {FORMAT_ICO, FORMAT_TGA, FORMAT_PCX, FORMAT_WBMP, FORMAT_JP2, FORMAT_JPC, FORMAT_PGX,
                           FORMAT_PNM, FORMAT_RAS}) {
        // Each format gets a depth it can write: 1 bit for WBMP, 8-bit grey for PGX, and 24 bits
        // for the others.
        CFaceImage picture = MakePicture(type == FORMAT_WBMP ? 1 : type == FORMAT_PGX ? 8 : 24, false, type == FORMAT_PGX);
        picture.SetJpegQuality(100);
        const Bytes whole = EncodeToBytes(picture, type);
        // An empty encoding would turn every cut into the empty file, so the whole test stops here
        // instead.
        ASSERT_FALSE(whole.empty()) << type;
        // The cuts keep 0, 3 and 12 bytes, half the file and all but its last byte; a 1000-byte
        // file is cut to 0, 3, 12, 500 and 999 bytes.
        for (const std::size_t keep : {std::size_t(0), std::size_t(3), std::size_t(12), whole.size() / 2, whole.size() - 1}) {
            const Bytes cut(whole.begin(), whole.begin() + keep);
            ExpectRefused(cut, type, "type " + std::to_string(type) + " cut to " + std::to_string(keep));
        }
    }
}

// Most significant byte first: Be32(30000) gives 0x00, 0x00, 0x75, 0x30.
Bytes Be32(std::uint32_t v) { return {Bytes::value_type(v >> 24), Bytes::value_type(v >> 16), Bytes::value_type(v >> 8), Bytes::value_type(v)}; }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Takes the bytes up to the first NUL and leaves it out, so a Text value can never hold a zero
// byte.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// One damaged file: name labels its failures, data is decoded as type, and reason must occur in
// the error, or is nullptr when any non-empty error will do.
struct Malformed {
    const char* name;
    int type;
    Bytes data;
    const char* reason;
};

std::vector<Malformed> MalformedFiles()
{
    return {
        // Headers that promise more than 2^28 pixels, with almost no data behind them.
        {"pnm_huge", FORMAT_PNM, Text("P6\n40000 40000\n255\n\x01\x02"), "too large"},
        {"pgx_huge", FORMAT_PGX, Text("PG ML +8 70000 70000\n"), "too large"},
        {"ras_huge", FORMAT_RAS, Concat({Be32(0x59A66A95), Be32(30000), Be32(30000), Be32(8), Be32(0), Be32(1), Be32(0), Be32(0)}), "too large"},
        {"wbmp_huge", FORMAT_WBMP, Bytes{0, 0, 0x83, 0xFF, 0x7F, 0x83, 0xFF, 0x7F}, "too large"},
        {"tga_truncated_huge", FORMAT_TGA, Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0}, "too large"},
        {"pcx_huge", FORMAT_PCX, [] {
             Bytes h(128, 0);
             h[0] = 0x0A; h[1] = 5; h[2] = 1; h[3] = 8;
             // Bytes 8 to 11 are two little-endian 16-bit fields, each 0xFFFF less the 0xFE at
             // byte 8.
             h[8] = 0xFE; h[9] = 0xFF; h[10] = 0xFF; h[11] = 0xFF; // 65535 x 65536
             h[65] = 1; h[66] = 0xFF; h[67] = 0xFF;
             return h;
         }(), "too large"},
        // Bad fields.
        {"pnm_maxval_zero", FORMAT_PNM, Text("P5 2 2 0\n\x01\x02\x03\x04"), "bad header"},
        {"pnm_bad_sample", FORMAT_PNM, Text("P2 2 1 255\n12 x"), "bad sample"},
        {"pgx_bad_order", FORMAT_PGX, Text("PG XY +8 2 2\n\x01\x02\x03\x04"), "byte order"},
        {"ras_depth_7", FORMAT_RAS, Concat({Be32(0x59A66A95), Be32(2), Be32(2), Be32(7), Be32(0), Be32(1), Be32(0), Be32(0), Bytes(8)}), "unsupported"},
        {"ras_map_too_long", FORMAT_RAS, Concat({Be32(0x59A66A95), Be32(2), Be32(2), Be32(8), Be32(0), Be32(1), Be32(1), Be32(3000), Bytes(8)}), "colour map"},
        {"ras_rle_runs_short", FORMAT_RAS, Concat({Be32(0x59A66A95), Be32(4), Be32(4), Be32(8), Be32(0), Be32(2), Be32(0), Be32(0), Bytes{0x80, 5, 9}}), "truncated"},
        {"tga_index_outside_map", FORMAT_TGA, Bytes{0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7}, "outside the colour map"},
        {"tga_depth_12", FORMAT_TGA, Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 12, 0, 0, 0}, "not a supported"},
        {"pcx_bad_planes", FORMAT_PCX, [] {
             Bytes h(130, 0);
             h[0] = 0x0A; h[1] = 5; h[2] = 1; h[3] = 4; h[65] = 3; h[66] = 2;
             return h;
         }(), "unsupported"},
        {"ico_offset_outside", FORMAT_ICO, Bytes{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0x10, 0, 0, 0, 0xF0, 0xFF, 0, 0}, "outside the file"},
        {"ico_no_entries", FORMAT_ICO, Bytes{0, 0, 1, 0, 0, 0}, "not an icon"},
        {"ico_bad_depth", FORMAT_ICO, Concat({Bytes{0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 7, 0, 44, 0, 0, 0, 22, 0, 0, 0},
                                               Bytes{40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 7, 0}, Bytes(28)}), "colour depth"},
        {"wmf_no_size", FORMAT_WMF, Bytes{1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}, "no picture size"},
        {"emf_empty_bounds", FORMAT_WMF, [] {
             Bytes h(88, 0);
             h[0] = 1; h[4] = 88; h[40] = ' '; h[41] = 'E'; h[42] = 'M'; h[43] = 'F';
             h[16] = 0xFF; h[17] = 0xFF; h[18] = 0xFF; h[19] = 0xFF; // right = -1
             return h;
         }(), "no picture size"},
        {"jpc_garbage", FORMAT_JPC, Bytes{0xFF, 0x4F, 0xFF, 0x51, 0, 0x2F, 0, 0, 1, 2, 3}, nullptr},
        {"jp2_box_only", FORMAT_JP2, Bytes{0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A, 0, 0, 0, 0x14}, nullptr},
    };
}

// Every case goes through ExpectRefused, so each one must fail with an invalid image and a
// non-empty error.
TEST(BadInput, MalformedHeadersAreRefusedWithAReason)
{
    for (const Malformed& m : MalformedFiles())
        ExpectRefused(m.data, m.type, m.name, m.reason);
}

// Inputs that once crashed, hung or read out of bounds in a decoder (found by
// fuzzing); each must now be refused or read cleanly under every format.
TEST(BadInput, FuzzRegressionsStaySafe)
{
    const std::string dir = std::string(ORVANE_SOURCE_DIR) + "/tests/platform/image/fuzz/regressions/";
    DIR* d = opendir(dir.c_str());
    // A missing directory fails the test outright, rather than letting it pass with nothing read.
    ASSERT_NE(d, nullptr) << dir;
    int files = 0;
    while (const dirent* e = readdir(d)) {
        // Skips "." and ".." and any hidden file.
        if (e->d_name[0] == '.')
            continue;
        const Bytes data = ReadFile(dir + e->d_name);
        ++files;
        // A regression may decode successfully as some format; only a refusal has to carry a
        // reason.
        for (const int type : kTypes) {
            CFaceImage image;
            if (!DecodeBytes(image, data, type)) {
                EXPECT_NE(std::string(image.GetLastError()), "") << e->d_name << " as " << type;
            }
        }
        CFaceImage image;
        // The result is not checked here: letting the kit pick the format must simply return,
        // without crashing or hanging.
        image.Decode(data.data(), data.size(), FORMAT_UNKNOWN);
    }
    closedir(d);
    // An empty directory counts as a failure, so the test cannot pass vacuously.
    EXPECT_GT(files, 0);
}

} // namespace
