// Files of several pictures: GIF animations and multi-page TIFF.
#include <gif_lib.h>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/faceimagegif.h"
#include "platform/image/faceimagetif.h"
#include "platform/image/qtconvert.h"
#include "tests/platform/image/testpictures.h"

namespace {

// Copies Size() bytes from the memory file's buffer into a vector, so later decodes do not depend
// on the file object.
std::vector<std::uint8_t> Bytes(CImageMemFile& file)
{
    const std::uint8_t* data = file.GetBuffer(false);
    return std::vector<std::uint8_t>(data, data + file.Size());
}

// SetFrame must come before Decode to choose which picture is read. The result of Decode is not
// checked here; callers test IsValid and GetLastError.
CFaceImage ReadFrame(const std::vector<std::uint8_t>& bytes, int frame, int type)
{
    CFaceImage image;
    image.SetFrame(frame);
    image.Decode(bytes.data(), bytes.size(), type);
    return image;
}

// What giflib reads of an animation's comment and NETSCAPE2.0 loop count
// (-1 when the file has no loop block).
struct GifAnimationInfo {
    // Text of every comment block, appended in file order. It stays empty both when there is no
    // comment block and when the comment is empty.
    std::string comment;
    int loops = -1;
    // Stays 0 when giflib cannot open or slurp the file.
    int frames = 0;
};

// Reads the GIF from memory with giflib alone, giving a check independent of the codec under test.
GifAnimationInfo ReadWithGiflib(const std::vector<std::uint8_t>& bytes)
{
    // A cursor over the bytes, handed to giflib as UserData and advanced by each read.
    struct Reader {
        const std::vector<std::uint8_t>* bytes;
        size_t pos = 0;
    } reader{&bytes};
    // The lambda captures nothing, so it converts to the plain function pointer DGifOpen takes. It
    // copies at most what is left: with 10 bytes, pos 8 and count 4, it copies 2 and returns 2.
    auto read = [](GifFileType* gif, GifByteType* out, int count) {
        auto* r = static_cast<Reader*>(gif->UserData);
        const size_t n = std::min<size_t>(count, r->bytes->size() - r->pos);
        std::memcpy(out, r->bytes->data() + r->pos, n);
        r->pos += n;
        return static_cast<int>(n);
    };
    GifAnimationInfo info;
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    // If the file cannot be opened, frames stays 0 and loops stays -1.
    if (!gif) return info;
    if (DGifSlurp(gif) == GIF_OK) {
        info.frames = gif->ImageCount;
        // A NETSCAPE2.0 application block counts only when the next sub-block is 3 bytes starting
        // with 1. Bytes 1 and 2 of that sub-block are the loop count, low byte first: {1, 0xE8,
        // 0x03} gives 1000.
        auto scan = [&](const ExtensionBlock* blocks, int count) {
            for (int i = 0; i < count; ++i) {
                const ExtensionBlock& b = blocks[i];
                if (b.Function == COMMENT_EXT_FUNC_CODE) {
                    info.comment.append(reinterpret_cast<const char*>(b.Bytes), b.ByteCount);
                } else if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                           std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && i + 1 < count &&
                           blocks[i + 1].ByteCount == 3 && blocks[i + 1].Bytes[0] == 1) {
                    info.loops = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
                }
            }
        };
        // Blocks before each image sit in that image's list, and blocks after the last image are
        // in the file's own list, so both are scanned.
        for (int i = 0; i < gif->ImageCount; ++i)
            scan(gif->SavedImages[i].ExtensionBlocks, gif->SavedImages[i].ExtensionBlockCount);
        scan(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    }
    // Called even when the slurp failed, so the handle from DGifOpen is always released.
    DGifCloseFile(gif, &error);
    return info;
}

}  // namespace

// Three pages differ in size and depth: a gradient, an 8-bit indexed and a 1-bit indexed picture.
// Each page must come back with its own bit depth and pixels, and every page reports 3 frames.
TEST(ImageFrames, MultiPageTiffKeepsEachPage)
{
    CFaceImage page1 = MakeGradient(30, 20);
    CFaceImage page2 = MakeIndexed(11, 9, 8);
    CFaceImage page3 = MakeIndexed(40, 3, 1);
    CFaceImage* pages[] = {&page1, &page2, &page3};
    CImageMemFile file;
    file.Open();
    CFaceImageTIF writer;
    ASSERT_TRUE(writer.Encode(&file, pages, 3)) << writer.GetLastError();
    const std::vector<std::uint8_t> bytes = Bytes(file);
    for (int i = 0; i < 3; ++i) {
        // FORMAT_UNKNOWN makes detection find TIFF from content before the page is chosen.
        CFaceImage back = ReadFrame(bytes, i, FORMAT_UNKNOWN);
        ASSERT_TRUE(back.IsValid()) << i << ": " << back.GetLastError();
        EXPECT_EQ(back.GetNumFrames(), 3);
        EXPECT_EQ(back.GetBpp(), pages[i]->GetBpp());
        EXPECT_TRUE(SamePixels(back, *pages[i])) << i;
    }
    // Frame 3 is past the last page. Decoding it must fail and leave a message.
    CFaceImage beyond = ReadFrame(bytes, 3, FORMAT_TIF);
    EXPECT_FALSE(beyond.IsValid());
    EXPECT_STRNE(beyond.GetLastError(), "");
}

TEST(ImageFrames, TiffCompressions)
{
    // minPsnr of 0 demands identical pixels. Only option 7, the JPEG row, is compared by PSNR
    // above 35 dB. The last row applies option 2 to a 24-bit picture and must still be exact.
    struct Case { std::uint32_t option; int bpp; double minPsnr; };
    // none, RLE, fax 3 and 4, LZW, JPEG, PackBits, deflate; auto.
    const Case cases[] = {{1, 24, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 8, 0}, {7, 24, 35},
                          {32773, 4, 0}, {8, 24, 0}, {0, 8, 0}, {2, 24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The lossy row gets the smooth 64 x 48 picture. Other 24-bit rows get a 33 x 17 gradient,
        // and the rest an indexed picture of the row's depth.
        CFaceImage image = c.bpp == 24 ? (c.minPsnr ? MakeSmooth(64, 48) : MakeGradient(33, 17))
                                       : MakeIndexed(33, 17, c.bpp);
        if (c.bpp == 1) {  // fax pages are black and white
            image.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
            image.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
        }
        image.SetCodecOption(c.option, FORMAT_TIF);
        CImageMemFile file;
        file.Open();
        ASSERT_TRUE(image.Encode(&file, FORMAT_TIF)) << image.GetLastError();
        CFaceImage back = ReadFrame(Bytes(file), 0, FORMAT_TIF);
        ASSERT_TRUE(back.IsValid()) << back.GetLastError();
        if (c.minPsnr == 0) {
            EXPECT_TRUE(SamePixels(back, image));
        } else {
            EXPECT_GT(Psnr(back, image), c.minPsnr);
        }
    }
}

TEST(ImageFrames, GifAnimationKeepsFramesDelaysAndTransparency)
{
    // The shape of the program's demo animation: a picture and lighter
    // copies, each reduced to 8 bits with the colour at (0, 0) transparent.
    CFaceImage base = MakeSmooth(24, 16);
    std::vector<CFaceImage> frames;
    // Four frames are lightened by 0, 22, 44 and 66. Each is reduced to 8 bits before the
    // transparent index is taken from its own (0, 0) pixel. The last frame gets delay 44 and the
    // others 22.
    for (int light : {0, 22, 44, 66}) {
        CFaceImage f(base);
        f.Light(light);
        ASSERT_TRUE(f.DecreaseBpp(8, false));
        f.SetTransIndex(f.GetPixelIndex(0, 0));
        f.SetFrameDelay(light == 66 ? 44 : 22);
        frames.push_back(f);
    }
    // Seven entries run forward and back over the four frames, so the file holds 7 frames with
    // repeated pictures.
    CFaceImage* sequence[] = {&frames[0], &frames[1], &frames[2], &frames[3], &frames[2], &frames[1], &frames[0]};
    CFaceImageGIF gif;
    gif.SetComment("image demo");
    gif.SetLoops(3);
    // Disposal is set on the writer, and every frame read back must report 2.
    gif.SetDisposalMethod(2);
    CImageMemFile file;
    file.Open();
    ASSERT_TRUE(gif.Encode(&file, sequence, 7)) << gif.GetLastError();
    const std::vector<std::uint8_t> bytes = Bytes(file);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        CFaceImage back = ReadFrame(bytes, i, FORMAT_GIF);
        ASSERT_TRUE(back.IsValid()) << back.GetLastError();
        EXPECT_EQ(back.GetNumFrames(), 7);
        EXPECT_EQ(back.GetFrameDelay(), sequence[i]->GetFrameDelay());
        EXPECT_EQ(back.GetDisposalMethod(), 2);
        // Opaque pixels are the frame's; transparent ones are see-through.
        const QImage shown = ToQImage(back);
        const QImage wanted = ToQImage(*sequence[i]);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                const QRgb a = shown.pixel(x, y), b = wanted.pixel(x, y);
                ASSERT_EQ(qAlpha(a), qAlpha(b)) << x << "," << y;
                if (qAlpha(b)) {
                    ASSERT_EQ(a, b) << x << "," << y;
                }
            }
    }
    // The comment and loop count as another reader sees them.
    const GifAnimationInfo info = ReadWithGiflib(bytes);
    EXPECT_EQ(info.frames, 7);
    EXPECT_EQ(info.comment, "image demo");
    EXPECT_EQ(info.loops, 3);
}

TEST(ImageFrames, GifLoopCountAndCommentSettings)
{
    // Loop counts beyond one byte, 0 (forever, also for a negative count),
    // and no comment.
    CFaceImage a = MakeIndexed(5, 4, 8), b = MakeIndexed(5, 4, 8);
    // Lightening the second frame makes the two frames differ.
    b.Light(40);
    CFaceImage* frames[] = {&a, &b};
    struct Case {
        int loops;
        const char* comment;
        int readLoops;
    } cases[] = {{1000, "two\nlines", 1000}, {0, "", 0}, {-5, "x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        CFaceImageGIF gif;
        gif.SetLoops(c.loops);
        gif.SetComment(c.comment);
        CImageMemFile file;
        file.Open();
        ASSERT_TRUE(gif.Encode(&file, frames, 2)) << gif.GetLastError();
        const GifAnimationInfo info = ReadWithGiflib(Bytes(file));
        EXPECT_EQ(info.frames, 2);
        EXPECT_EQ(info.loops, c.readLoops);
        EXPECT_EQ(info.comment, c.comment);
    }
}

TEST(ImageFrames, GifDisposalComposesLikeAViewer)
{
    // Frame 0 fills the screen red; frame 1 is a smaller green picture with
    // disposal "background", frame 2 a 1x1 blue picture with none.
    CFaceImage red;
    red.Create(6, 4, 8);
    // RGBQUAD is blue, green, red, reserved, so palette entry 0 is red here, green for the next
    // frame and blue for the last.
    red.SetPaletteColor(0, RGBQUAD{0, 0, 255, 0});
    CFaceImage green;
    green.Create(3, 2, 8);
    green.SetPaletteColor(0, RGBQUAD{0, 255, 0, 0});
    // Only the green frame is disposed to background; red and blue keep the default.
    green.SetDisposalMethod(2);
    CFaceImage blue;
    blue.Create(1, 1, 8);
    blue.SetPaletteColor(0, RGBQUAD{255, 0, 0, 0});
    CFaceImage* frames[] = {&red, &green, &blue};
    CImageMemFile file;
    file.Open();
    CFaceImage writer;
    ASSERT_TRUE(writer.Encode(&file, frames, 3, FORMAT_GIF)) << writer.GetLastError();
    const std::vector<std::uint8_t> bytes = Bytes(file);

    // Frame 1 is composited over frame 0. The 3 x 2 green area covers (0, 0), while (5, 3) lies
    // outside it and stays red.
    const QImage second = ToQImage(ReadFrame(bytes, 1, FORMAT_GIF));
    EXPECT_EQ(second.pixel(0, 0), qRgb(0, 255, 0));    // green on top of red
    EXPECT_EQ(second.pixel(5, 3), qRgb(255, 0, 0));
    // Before frame 2 is drawn, the green area is cleared to transparent, so (1, 0) has alpha 0.
    // Blue covers only (0, 0), and red outside the green area remains.
    const QImage third = ToQImage(ReadFrame(bytes, 2, FORMAT_GIF));
    EXPECT_EQ(third.pixel(0, 0), qRgb(0, 0, 255));     // the new frame
    EXPECT_EQ(qAlpha(third.pixel(1, 0)), 0);           // green area cleared
    EXPECT_EQ(third.pixel(5, 3), qRgb(255, 0, 0));     // red stays
}

TEST(ImageFrames, TrueColourFramesAreOneFrameEach)
{
    // Both pictures have more than 256 colours, yet each must come back as exactly one frame.
    // SamePixels shows no colour was lost.
    CFaceImage photo1 = MakeGradient(300, 20);  // more than 256 colours in a row
    CFaceImage photo2 = MakeSmooth(300, 20);
    // The delay is set only on the first frame, and it must read back as 5.
    photo1.SetFrameDelay(5);
    CFaceImage* frames[] = {&photo1, &photo2};
    CImageMemFile file;
    file.Open();
    CFaceImage writer;
    ASSERT_TRUE(writer.Encode(&file, frames, 2, FORMAT_GIF));
    const std::vector<std::uint8_t> bytes = Bytes(file);
    CFaceImage first = ReadFrame(bytes, 0, FORMAT_GIF);
    CFaceImage second = ReadFrame(bytes, 1, FORMAT_GIF);
    EXPECT_EQ(first.GetNumFrames(), 2);
    EXPECT_EQ(first.GetFrameDelay(), 5);
    EXPECT_TRUE(SamePixels(first, photo1));
    EXPECT_TRUE(SamePixels(second, photo2));
}
