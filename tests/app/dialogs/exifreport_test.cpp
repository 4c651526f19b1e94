// The EXIF report: the rows of a real camera file, the fraction and comment
// rules, and what hostile files may put in their fields.
#include "dialogtestsupport.h"

#include "app/dialogs/exifreport.h"
#include "app/dialogs/optionsdlg.h"

#include <cmath>
#include <functional>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Reads only the EXIF part of a fixture. A path that does not open fails the test here but still
// returns whatever GetExifInfo gives for a reader that decoded nothing, so the callers'
// ASSERT_TRUE on IsExif guards the report checks that follow.
CFaceImageJPG::EXIFINFO ExifOf(const char* path)
{
    CFaceImageJPG jpg;
    std::FILE* f = std::fopen(path, "rb");
    EXPECT_NE(f, nullptr) << path;
    // The guard keeps DecodeExif and fclose from being handed a null stream.
    if (f) {
        jpg.DecodeExif(f);
        std::fclose(f);
    }
    return jpg.GetExifInfo();
}

// The lines that every report has, for an empty record.
CFaceImageJPG::EXIFINFO Bare()
{
    CFaceImageJPG::EXIFINFO e;
    // IsColor 1 keeps the "Color/bw : Black and white" row out of the report, as the "grey" case
    // shows by setting it to 0; what is left is the width row and the encoding row.
    e.IsColor = 1;
    return e;
}

} // namespace

TEST(ExifReport, CameraFileGivesItsRowsInOrder)
{
    // The path is built by literal concatenation, so ORVANE_SOURCE_DIR must expand to a string
    // literal.
    const CFaceImageJPG::EXIFINFO exif = ExifOf(ORVANE_SOURCE_DIR "/tests/app/dialogs/fixtures/kodak-exif.jpg");
    ASSERT_TRUE(exif.IsExif);
    // The expected text fixes the wording, the order and the padding of every row: an exposure of
    // 0.033 s carries its reciprocal (1/30), and both resolutions show one decimal.
    const std::string report = ExifReport(exif).str();
    EXPECT_EQ(report,
              "Camera make  : EASTMAN KODAK COMPANY\n"
              "Camera model : KODAK DC280 ZOOM DIGITAL CAMERA\n"
              "Date/Time    : 2000:03:23 12:13:59\n"
              "Exif version : 0210\n"
              "Width x Height   : 448 x 296\n"
              "X resolution (dpi) : 192.0\n"
              "Y resolution (dpi) : 192.0\n"
              "Flash used   : Yes\n"
              "Focal length : 12.6mm\n"
              "Exposure time: 0.033 s  (1/30)\n"
              "Aperture     : f/3.8\n"
              "Encoding      : Baseline\n"
              "\n");
}

TEST(ExifReport, NumbersPastIntFromAFileAreShownSaturated)
{
    // The fixture holds values beyond int range. Whole numbers come out at 2147483647, and real
    // numbers are held to 1000000000 either way, as the negative exposure bias shows.
    const CFaceImageJPG::EXIFINFO exif =
        ExifOf(ORVANE_SOURCE_DIR "/tests/platform/image/fixtures/exif-out-of-range.jpg");
    ASSERT_TRUE(exif.IsExif);
    EXPECT_EQ(ExifReport(exif).str(),
              "Width x Height   : 4 x 3\n"
              "Orientation  : unknown (2147483647)\n"
              "Color/bw     : Black and white\n"
              "Flash used   : Yes\n"
              "Focal length : 1000000000.0mm\n"
              "Exposure time: 0.000 s  (1/2147483647)\n"
              "Brightness : 1000000000.000\n"
              "Focus dist.  : 1000000000.00m\n"
              "ISO equiv.   : 2147483647\n"
              "Exposure bias:-1000000000.00\n"
              "Whitebalance : cloudy\n"
              "Encoding      : Baseline\n"
              "\n");
}

TEST(ExifReport, RowsFollowTheirConditions)
{
    // Bare leaves the process field at its default, which gives the "Unknown" encoding row, so
    // every case ends with that row and the blank line.
    const std::string tail = "Encoding      : Unknown\n\n";
    struct Case {
        const char* name;
        std::function<void(CFaceImageJPG::EXIFINFO&)> set;
        const char* lines;  // between "Width x Height" and the fixed tail
    };
    // Each case changes one thing on a Bare record. A 0.5 s exposure shows (1/2), while 0.6 s
    // shows no fraction at all.
    const Case cases[] = {
        {"bare", [](auto&) {}, ""},
        {"no flash", [](auto& e) { e.FlashUsed = 0; }, "Flash used   : No\n"},
        {"half second", [](auto& e) { e.ExposureTime = 0.5f; }, "Exposure time: 0.500 s  (1/2)\n"},
        {"longer", [](auto& e) { e.ExposureTime = 0.6f; }, "Exposure time: 0.600 s \n"},
        {"35 mm", [](auto& e) {
             // The expected 50 matches 7.3 × 36 / 5.27 ≈ 49.9, rounded; the CCD width gets a row
             // of its own.
             e.FocalLength = 7.3f;
             e.CCDWidth = 5.27f;
         },
         "Focal length :  7.3mm  (35mm equivalent: 50mm)\nCCD width    : 5.27mm\n"},
        {"orientation", [](auto& e) { e.Orientation = 6; }, "Orientation  : rotate 90\n"},
        {"odd orientation", [](auto& e) { e.Orientation = 42; }, "Orientation  : unknown (42)\n"},
        {"grey", [](auto& e) { e.IsColor = 0; }, "Color/bw     : Black and white\n"},
        {"far", [](auto& e) { e.Distance = -1.0f; }, "Focus dist.  : Infinite\n"},
        {"camera", [](auto& e) {
             // The codes map to words in the expected text: white balance 7 is cloudy, metering 5
             // is matrix, program 3 is aperture priority and compression 4 is fine.
             e.ISOequivalent = 100;
             e.Whitebalance = 7;
             e.MeteringMode = 5;
             e.ExposureProgram = 3;
             e.CompressionLevel = 4;
         },
         "ISO equiv.   : 100\nWhitebalance : cloudy\nMetering Mode: matrix\n"
         "Exposure     : aperture priority (semi-auto)\nJpeg Quality : fine\n"},
        // Numbers a hostile file can give are printed clamped or not at all.
        {"instant", [](auto& e) { e.ExposureTime = 1e-30f; }, "Exposure time: 0.000 s  (1/2147483647)\n"},
        {"undefined", [](auto& e) {
             // A NaN exposure and an infinite focal length produce no rows. A resolution unit near
             // zero drives the X dpi row to the 1000000000 cap, and no Y row appears because
             // Yresolution stays at its default.
             e.ExposureTime = std::numeric_limits<float>::quiet_NaN();
             e.FocalLength = std::numeric_limits<float>::infinity();
             e.Xresolution = 300;
             e.ResolutionUnit = 1e-30f;
         },
         "X resolution (dpi) : 1000000000.0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh record, so one case's change never leaks into the next.
        CFaceImageJPG::EXIFINFO e = Bare();
        c.set(e);
        EXPECT_EQ(ExifReport(e).str(), std::string("Width x Height   : 0 x 0\n") + c.lines + tail);
    }
}

TEST(ExifReport, CommentsAndFileTextsAreShownAsTheyAreNeverInterpreted)
{
    CFaceImageJPG::EXIFINFO e = Bare();
    // Process 194 gives the "Progressive" row, and comments come after the encoding row.
    e.Process = 194;
    // Format specifiers must come out literally, and the invalid bytes 0xFF and 0xFE each become
    // U+FFFD.
    e.CameraMake = "Make %s%n\xff\xfe";
    // The embedded NUL is dropped, so "M\0odel" shows as "Model".
    e.CameraModel = std::string("M\0odel", 6);
    // Each comment line gets its own row, and the trailing newline adds no empty row.
    e.Comments = "first line\nsecond line\n";
    EXPECT_EQ(ExifReport(e).str(),
              "Camera make  : Make %s%n\uFFFD\uFFFD\n"
              "Camera model : Model\n"
              "Width x Height   : 0 x 0\n"
              "Encoding      : Progressive\n"
              "Comment      : first line\n"
              "Comment      : second line\n"
              "\n");

    // At most 1000 characters of a comment, counted as characters.
    e = Bare();
    // 600 a's, a newline and 500 b's make 1101 characters. The expected 600 + 1 + 399 = 1000 shows
    // that the newline counts toward the limit.
    e.Comments = std::string(600, 'a') + "\n" + std::string(500, 'b');
    // Decoding as UTF-8 into a QString makes the lengths count characters, not bytes.
    const QString report = QString::fromUtf8(ExifReport(e).GetString());
    const QString expected = "Comment      : " + QString(600, 'a') + "\nComment      : " + QString(399, 'b') + "\n";
    EXPECT_TRUE(report.endsWith(expected)) << report.right(60).toStdString();
    e.Comments.clear();
    // 1200 three-byte characters are 3600 bytes; exactly 1000 whole characters must survive, so
    // the cut is by character.
    for (int i = 0; i < 1200; ++i) e.Comments += "字";
    EXPECT_EQ(QString::fromUtf8(ExifReport(e).GetString()).count(QString("字")), 1000);
}

TEST(ExifReport, TheOptionsDialogShowsItCaptionedExifOnlyWhenThereIsExif)
{
    for (bool read : {false, true}) {
        // The log is created before the dialog and destroyed after it in each round, so it catches
        // any box the dialog shows and then restores the previous hook.
        MessageLog log;
        COptionsDlg dlg;
        dlg.m_exif = Bare();
        dlg.m_exif.IsExif = read;
        dlg.m_exif.CameraMake = "Maker";
        // The body stands in for the user during DoModal. It checks the button state and clicks
        // it; a disabled Qt button ignores click(). It then cancels.
        ModalAnswer answer([&](CImageDlg& d) {
            EXPECT_EQ(dlg.m_btnExif->isEnabled(), read);
            dlg.m_btnExif->click();
            d.m_btnCancel->click();
        });
        dlg.DoModal();
        // Without EXIF, the click on the disabled button must show nothing.
        if (!read) {
            EXPECT_TRUE(log.texts.empty());
            continue;
        }
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_EQ(log.captions[0], "EXIF");
        EXPECT_EQ(log.types[0], MB_OK | MB_ICONQUESTION);
        // rfind with position 0 is a starts-with test: the report opens with the make row.
        EXPECT_EQ(log.texts[0].rfind("Camera make  : Maker\n", 0), 0u);
    }
}
