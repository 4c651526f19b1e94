/*
 * Tests the result gallery for 92x112 faces: where each cell's picture and caption land, how tall
 * the scroll area must be, the caption text, how result indices map to the samples handed over,
 * and that sample pictures are read only from the picture folder. The cases fix the layout: a
 * 20-pixel margin, five cells to a row, and steps of 142 pixels both across and down. Captions sit
 * 5 pixels below the picture.
 */
#include "app/facedb/recogresults.h"

#include "platform/base/appdir.h"
#include "app/facedb/recogsampleload.h"
#include "app/facedb/recogsamples.h"

#include <gtest/gtest.h>

#include <QColor>

#include <filesystem>

namespace {

// Builds n identical entries named p, at distance 0.5, each with a grey 92x112 picture.
std::vector<RecogResultEntry> Entries(int n)
{
    QImage face(92, 112, QImage::Format_RGB32);
    face.fill(Qt::gray);
    return std::vector<RecogResultEntry>(static_cast<size_t>(n), RecogResultEntry{"p", 0.5, face});
}

const CGalleryLayout kLayout(QSize(92, 112), 15);

}  // namespace

TEST(RecogGallery, CellsRunFiveToARowEvery142Pixels)
{
    const auto cells = kLayout.Cells(Entries(6));
    ASSERT_EQ(cells.size(), 6u);
    // The first caption sits 5 pixels under the picture: 20 + 112 + 5 = 137.
    EXPECT_EQ(cells[0].picture, QRect(20, 20, 92, 112));
    EXPECT_EQ(cells[0].caption, QPoint(20, 137));
    // The fifth cell starts at 20 + 4 * 142 = 588.
    EXPECT_EQ(cells[4].picture.topLeft(), QPoint(20 + 4 * 142, 20));
    EXPECT_EQ(cells[5].picture.topLeft(), QPoint(20, 162));  // 20 + 112 + 30
    // A caption has the room up to the next cell, and no more.
    for (size_t i = 0; i + 1 < 5; ++i)
        EXPECT_LT(cells[i].caption.x() + cells[i].captionWidth, cells[i + 1].caption.x()) << i;
}

TEST(RecogGallery, MissingPictureKeepsItsCellAndCaptionPlace)
{
    auto entries = Entries(7);
    // A null picture still takes a full cell: its caption stays at row top + 117, and entry 6
    // follows at x 20 + 142 = 162.
    entries[5].picture = QImage();
    const auto cells = kLayout.Cells(entries);
    EXPECT_EQ(cells[5].caption, QPoint(20, 162 + 117));
    EXPECT_EQ(cells[6].picture.topLeft(), QPoint(162, 162));
}

TEST(RecogGallery, ScrollHeightReachesTheLastCaption)
{
    struct Case {
        int results;
        int height;
    };
    // (112 + 20) * (n + 4) / 5, unless the last row's caption (+ margin) lies lower.
    const Case cases[] = {{0, 105}, {1, 137 + 15 + 20}, {6, 279 + 15 + 20}, {25, 765}, {50, 1415 + 15 + 20}};
    // For 25 results the formula gives 132 * 29 / 5 = 765, which is lower than the last caption at
    // 705 + 35. For 6 results it gives 264, which falls short of the caption at 279 + 15 + 20 =
    // 314, so 314 is used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        const QSize size = kLayout.ScrollSize(Entries(c.results));
        EXPECT_EQ(size.width(), 730);
        EXPECT_EQ(size.height(), c.height);
        if (c.results > 0) {
            EXPECT_GE(size.height(), kLayout.Cells(Entries(c.results)).back().caption.y() + 15);
        }
    }
}

TEST(RecogGallery, CaptionIsNameThenDistanceToThreePlaces)
{
    // The caption is the name, the fixed distance text and the distance rounded to three decimals;
    // an empty name leaves only the distance part.
    EXPECT_EQ(ResultCaption("Tom", 0.1234567), CString("Tom距离:0.123"));
    EXPECT_EQ(ResultCaption("", 12.0), CString("距离:12.000"));
}

TEST(RecogGallery, EntriesMapIndicesThroughTheSamplesHandedOver)
{
    QImage bertsFace(92, 112, QImage::Format_RGB32);
    bertsFace.fill(QColor(10, 200, 30));
    CRecogSamples samples;
    const std::vector<std::uint8_t> grey(CRecogSamples::kSize, 1);
    samples.Add({"anna", QImage()}, grey);
    samples.Add({"bert", bertsFace}, grey);
    // Each pair is a sample index and a distance: 1 maps to bert and 0 to anna, while 2 (past the
    // two samples) and -1 give empty entries that still keep their distance.
    const auto entries = BuildResultEntries({{1, 0.1}, {0, 0.2}, {2, 0.3}, {-1, 0.5}}, samples);

    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, CString("bert"));
    EXPECT_EQ(entries[0].picture.size(), QSize(92, 112));
    EXPECT_EQ(entries[0].picture.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_EQ(entries[1].name, CString("anna"));  // a sample without a picture: name only
    EXPECT_TRUE(entries[1].picture.isNull());
    for (int i : {2, 3}) {
        EXPECT_TRUE(entries[i].name.IsEmpty());
        EXPECT_TRUE(entries[i].picture.isNull());
    }
    EXPECT_DOUBLE_EQ(entries[2].distance, 0.3);
}

TEST(RecogGallery, SamplePicturesAreReadFromThePictureFolderOnly)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/orvane-gallery-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    fs::create_directories(dir / "pic");
    SetAppDir(CString(dir.string()));
    QImage picture(92, 112, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // The same picture is saved inside pic and one level above it, so the parent path can be
    // tried.
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "pic" / "bert_1.png").string()), "PNG"));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "outside.png").string()), "PNG"));

    const QImage read = ReadSamplePicture("bert_1.png");
    EXPECT_EQ(read.size(), QSize(92, 112));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(10, 200, 30));
    EXPECT_TRUE(ReadSamplePicture("missing.jpg").isNull());
    EXPECT_TRUE(ReadSamplePicture("../outside.png").isNull());  // never outside the picture folder
    SetAppDir("");
    fs::remove_all(dir);
}
