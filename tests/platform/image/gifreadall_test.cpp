// Reading every frame of a GIF file, one fresh picture per frame as the
// document's "Read all" does (from a file, or from one memory stream over a
// download): the same pictures in any order and from threads at once, a file
// or stream changed between two loads read anew, and the whole file in turn
// for about the cost of one load of its last frame.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/imagefile.h"
#include "tests/platform/image/kitcontract.h"
#include "tests/support/testtempdir.h"

namespace {

// What an animation made here holds.
struct Shape {
    int width, height, frames;
    unsigned seed;
    bool mixed;  // local colour tables, varying transparency, frames of two images
    int firstDisposal = DISPOSE_PREVIOUS;
    unsigned paint = 0;  // another value: the same file but for the colours in its tables
    int layers = 1;  // above 1: frames of that many large images, none transparent
};

class Random {
public:
    explicit Random(unsigned seed) : m_state(seed) {}
    int Below(int n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 8) % static_cast<unsigned>(n));
    }

private:
    unsigned m_state;
};

struct ColourMap {
    ColorMapObject* map;
    ColourMap(Random& paint, int colours) : map(GifMakeMapObject(colours, nullptr))
    {
        for (int i = 0; i < colours; ++i)
            map->Colors[i] = GifColorType{static_cast<GifByteType>(paint.Below(256)),
                                          static_cast<GifByteType>(paint.Below(256)),
                                          static_cast<GifByteType>(paint.Below(256))};
    }
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
};

int Append(GifFileType* gif, const GifByteType* data, int length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
}

bool PutImage(GifFileType* gif, Random& random, Random& paint, const Shape& shape, int frame, bool tile)
{
    const bool big = !tile && (shape.layers > 1 || random.Below(10) < 7);
    const int w = big ? shape.width * 3 / 4 + random.Below(shape.width / 4 + 1) : 1 + random.Below(shape.width / 3);
    const int h = big ? shape.height * 3 / 4 + random.Below(shape.height / 4 + 1) : 1 + random.Below(shape.height / 3);
    const int left = random.Below(shape.width - w + 1), top = random.Below(shape.height - h + 1);
    const bool local = shape.mixed && random.Below(3) == 0;
    ColourMap colours(paint, local ? 4 << random.Below(3) : 2);  // 4, 8 or 16 of its own
    const int count = local ? colours.map->ColorCount : 16;
    // HACK: giflib 5.2.1 drops the copy of the last image's own colours
    // unfreed when the next image has none; free it first while it does.
    if (!local && gif->Image.ColorMap) {
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    if (EGifPutImageDesc(gif, left, top, w, h, random.Below(3) == 0, local ? colours.map : nullptr) == GIF_ERROR)
        return false;
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            line[x] = static_cast<GifPixelType>(random.Below(4) ? (x / 3 + y / 2 + frame) % count : random.Below(count));
        if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) return false;
    }
    return true;
}

// An animation with every kind of frame the decoder composes: disposal 0 to
// 3 (the first frame's chosen), transparency, local colour tables, interlaced
// images and frames of two images, most images covering most of the screen.
std::vector<std::uint8_t> MakeAnimation(const Shape& shape)
{
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    if (!gif) return {};
    Random random(shape.seed), paint(shape.seed * 7919 + shape.paint);
    ColourMap screen(paint, 16);
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, shape.width, shape.height, 8, 3, screen.map) == GIF_OK;
    for (int frame = 0; ok && frame < shape.frames; ++frame) {
        const int disposal = frame == 0 ? shape.firstDisposal : random.Below(4);
        // One transparent index throughout (for every image of a frame: none)
        // keeps the result a palette picture.
        const int trans = shape.mixed         ? (random.Below(2) ? random.Below(4) : NO_TRANSPARENT_COLOR)
                          : shape.layers == 1 ? 5
                                              : NO_TRANSPARENT_COLOR;
        GraphicsControlBlock gcb{disposal, false, frame % 7, trans};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK && PutImage(gif, random, paint, shape, frame, false);
        if (ok && shape.mixed && random.Below(5) == 0) ok = PutImage(gif, random, paint, shape, frame, true);
        for (int layer = 1; ok && layer < shape.layers; ++layer) ok = PutImage(gif, random, paint, shape, frame, false);
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? bytes : std::vector<std::uint8_t>{};
}

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = TestTempDir() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "";
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? path : "";
}

// Each frame decoded on its own from memory: the pictures every order must give.
std::vector<CFaceImage> FramesFromMemory(const std::vector<std::uint8_t>& bytes)
{
    std::vector<CFaceImage> frames;
    for (int i = 0;; ++i) {
        CFaceImage frame;
        frame.SetFrame(i);
        if (!frame.Decode(bytes.data(), bytes.size(), FORMAT_GIF)) break;
        frames.push_back(std::move(frame));
    }
    return frames;
}

CFaceImage LoadFrame(const std::string& path, int frame)
{
    CFaceImage picture;
    picture.SetFrame(frame);
    picture.Load(path.c_str(), FORMAT_GIF);
    return picture;
}

// As the download does: the same stream for every frame, from its start.
CFaceImage DecodeFrame(CImageMemFile& stream, int frame)
{
    CFaceImage picture;
    picture.SetFrame(frame);
    stream.Seek(0, SEEK_SET);
    picture.Decode(&stream, FORMAT_GIF);
    return picture;
}

::testing::AssertionResult SameFrame(const CFaceImage& got, const CFaceImage& want)
{
    if (!got.IsValid()) return ::testing::AssertionFailure() << "not loaded: " << got.GetLastError();
    if (got.GetNumFrames() != want.GetNumFrames() || got.GetFrameDelay() != want.GetFrameDelay() ||
        got.GetDisposalMethod() != want.GetDisposalMethod() || got.GetTransIndex() != want.GetTransIndex())
        return ::testing::AssertionFailure()
               << "frames, delay, disposal, transparent index: " << got.GetNumFrames() << " " << got.GetFrameDelay()
               << " " << got.GetDisposalMethod() << " " << got.GetTransIndex() << " instead of "
               << want.GetNumFrames() << " " << want.GetFrameDelay() << " " << want.GetDisposalMethod() << " "
               << want.GetTransIndex();
    return Identical(got, want);
}

void ExpectFramesInOrder(const std::string& path, const std::vector<CFaceImage>& want, const std::vector<int>& order)
{
    for (int i : order) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(SameFrame(LoadFrame(path, i), want[i]));
    }
}

void ExpectFramesInOrder(CImageMemFile& stream, const std::vector<CFaceImage>& want, const std::vector<int>& order)
{
    for (int i : order) {
        SCOPED_TRACE("frame " + std::to_string(i) + " from memory");
        EXPECT_TRUE(SameFrame(DecodeFrame(stream, i), want[i]));
    }
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

TEST(GifReadAll, FramesAreTheSameInEveryOrder)
{
    const Shape shapes[] = {
        {48, 36, 40, 7, true},                    // true colour with alpha: local tables, varied transparency
        {48, 36, 40, 8, false},                   // one palette and transparent index: palette pictures
        {40, 30, 24, 9, true, DISPOSE_BACKGROUND},
        {40, 30, 24, 10, false, DISPOSAL_UNSPECIFIED},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE("seed " + std::to_string(shape.seed));
        const std::vector<std::uint8_t> bytes = MakeAnimation(shape);
        ASSERT_FALSE(bytes.empty());
        const std::vector<CFaceImage> want = FramesFromMemory(bytes);
        ASSERT_EQ(static_cast<int>(want.size()), shape.frames);
        ASSERT_EQ(want.back().GetBpp(), shape.mixed ? 24 : 4);
        const std::string path = WriteFile("every-order.gif", bytes);
        ASSERT_FALSE(path.empty());

        std::vector<int> forward(want.size());
        for (size_t i = 0; i < forward.size(); ++i) forward[i] = static_cast<int>(i);
        std::vector<int> backward(forward.rbegin(), forward.rend());
        std::vector<int> shuffled = forward;
        Random random(shape.seed);
        for (size_t i = shuffled.size() - 1; i > 0; --i)
            std::swap(shuffled[i], shuffled[random.Below(static_cast<int>(i) + 1)]);
        // Every third frame, then again from the middle: reading on over
        // frames skipped, and starting anew at an earlier one.
        std::vector<int> skipping;
        for (size_t i = 1; i < forward.size(); i += 3) skipping.push_back(static_cast<int>(i));
        for (size_t i = forward.size() / 2; i < forward.size(); ++i) skipping.push_back(static_cast<int>(i));
        std::vector<std::uint8_t> downloaded = bytes;
        CImageMemFile stream(downloaded.data(), downloaded.size());
        for (const auto* order : {&forward, &backward, &shuffled, &skipping, &forward}) {
            SCOPED_TRACE(order == &forward ? "forward" : order == &backward ? "backward"
                         : order == &shuffled ? "shuffled" : "skipping");
            ExpectFramesInOrder(path, want, *order);
            ExpectFramesInOrder(stream, want, *order);
        }
    }
}

TEST(GifReadAll, RestoreToPreviousUndoesEveryImageOfTheFrame)
{
    // A red screen; frame 1 (disposal "previous") is a green image and a
    // blue one over part of it; frame 2 one black pixel. Frame 2 shows the
    // red screen again, wherever either image of frame 1 was.
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    ASSERT_NE(gif, nullptr);
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 6, 2, 8, 0, map);
    auto control = [&](int disposal) {
        GraphicsControlBlock gcb{disposal, false, 0, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    };
    auto image = [&](int left, int top, int w, int h, GifPixelType index) {
        EGifPutImageDesc(gif, left, top, w, h, false, nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(w), index);
        for (int y = 0; y < h; ++y) EGifPutLine(gif, line.data(), w);
    };
    control(DISPOSE_DO_NOT);
    image(0, 0, 6, 2, 1);
    control(DISPOSE_PREVIOUS);
    image(0, 0, 4, 1, 2);
    image(2, 0, 4, 2, 3);
    control(DISPOSE_DO_NOT);
    image(5, 1, 1, 1, 0);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);

    const std::vector<CFaceImage> frames = FramesFromMemory(bytes);
    ASSERT_EQ(frames.size(), 3u);
    // Rows from the top, as palette indices.
    const char* const want[3][2] = {{"111111", "111111"}, {"223333", "113333"}, {"111111", "111110"}};
    const std::string path = WriteFile("previous.gif", bytes);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const CFaceImage loaded = LoadFrame(path, i);  // from frame 1 on, read on from the frame before
        EXPECT_TRUE(SameFrame(loaded, frames[i]));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(frames[i].GetPixelIndex(x, 1 - y), want[i][y][x] - '0') << x << "," << y;
    }
}

TEST(GifReadAll, AFileChangedBetweenLoadsIsReadAnew)
{
    // Rewritten after frame 1 was read: the same size with other colours,
    // the same frames and more, fewer of them; or another file renamed over it.
    const Shape shape{40, 30, 12, 21, true};
    Shape repainted = shape, longer = shape, shorter = shape;
    repainted.paint = 1;
    longer.frames = 20;
    shorter.frames = 6;
    struct Case {
        const char* what;
        Shape shape;
        bool replace;
    } cases[] = {{"other colours", repainted, false},
                 {"more frames", longer, false},
                 {"fewer frames", shorter, false},
                 {"other colours, replaced", repainted, true}};
    const std::vector<std::uint8_t> first = MakeAnimation(shape);
    ASSERT_FALSE(first.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = MakeAnimation(c.shape);
        if (c.shape.paint) {
            ASSERT_EQ(bytes.size(), first.size());
        }
        const std::vector<CFaceImage> want = FramesFromMemory(bytes);
        ASSERT_EQ(static_cast<int>(want.size()), c.shape.frames);
        const std::string path = WriteFile("changing.gif", first);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(LoadFrame(path, 0).IsValid());
        ASSERT_TRUE(LoadFrame(path, 1).IsValid());
        if (c.replace) {
            const std::string other = WriteFile("changing.new.gif", bytes);
            ASSERT_FALSE(other.empty());
            std::filesystem::rename(other, path);
        } else {
            ASSERT_EQ(WriteFile("changing.gif", bytes), path);
        }
        std::vector<int> rest;
        for (size_t i = 2; i < want.size(); ++i) rest.push_back(static_cast<int>(i));
        ExpectFramesInOrder(path, want, rest);
    }
}

// Six by two pixels: frame 0 fills the screen with one colour, frames 1 to 3
// each add one pixel of colour 3 and keep the rest.
std::vector<std::uint8_t> DottedAnimation(GifPixelType background)
{
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    if (!gif) return {};
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 6, 2, 8, 0, map);
    for (int frame = 0; frame < 4; ++frame) {
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 0, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        const int w = frame ? 1 : 6, h = frame ? 1 : 2;
        EGifPutImageDesc(gif, frame ? frame : 0, 0, w, h, false, nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(w), frame ? 3 : background);
        for (int y = 0; y < h; ++y) EGifPutLine(gif, line.data(), w);
    }
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    GifFreeMapObject(map);
    return closed ? bytes : std::vector<std::uint8_t>{};
}

TEST(GifReadAll, AMemoryStreamWrittenAnewIsReadAnew)
{
    // The stream's bytes are written again after frames were read: the same
    // size with other colours, more frames, or only frame 0 changed after
    // frame 2 (the bytes since the last frame read are the same).
    const Shape shape{40, 30, 12, 22, true};
    Shape repainted = shape, longer = shape;
    repainted.paint = 1;
    longer.frames = 20;
    const struct Case {
        const char* what;
        std::vector<std::uint8_t> first, then;
        int readFirst;  // frames read before the bytes change
    } cases[] = {
        {"other colours", MakeAnimation(shape), MakeAnimation(repainted), 2},
        {"more frames", MakeAnimation(shape), MakeAnimation(longer), 2},
        {"another frame 0", DottedAnimation(1), DottedAnimation(2), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.first.empty());
        ASSERT_FALSE(c.then.empty());
        const std::vector<CFaceImage> want = FramesFromMemory(c.then);
        CImageMemFile stream;
        ASSERT_TRUE(stream.Open());
        ASSERT_EQ(stream.Write(c.first.data(), 1, c.first.size()), c.first.size());
        for (int i = 0; i < c.readFirst; ++i) ASSERT_TRUE(DecodeFrame(stream, i).IsValid());
        ASSERT_TRUE(stream.Seek(0, SEEK_SET));
        ASSERT_EQ(stream.Write(c.then.data(), 1, c.then.size()), c.then.size());
        std::vector<int> rest;
        for (size_t i = c.readFirst; i < want.size(); ++i) rest.push_back(static_cast<int>(i));
        ExpectFramesInOrder(stream, want, rest);
    }
}

TEST(GifReadAll, ThreadsReadingAtOnceEachGetTheirFrames)
{
    // A preview decodes on a worker while the user-interface thread reads
    // frames: two files, each read in turn by two threads at once.
    const Shape shapes[] = {{40, 30, 16, 41, true}, {40, 30, 16, 42, false}};
    std::vector<std::string> paths;
    std::vector<std::vector<CFaceImage>> want;
    for (const Shape& shape : shapes) {
        const std::vector<std::uint8_t> bytes = MakeAnimation(shape);
        paths.push_back(WriteFile("thread" + std::to_string(shape.seed) + ".gif", bytes));
        ASSERT_FALSE(paths.back().empty());
        want.push_back(FramesFromMemory(bytes));
    }
    std::vector<std::string> wrong(4);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            const size_t file = t % 2;
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < want[file].size(); ++i)
                    if (!SameFrame(LoadFrame(paths[file], static_cast<int>(i)), want[file][i]) && wrong[t].empty())
                        wrong[t] = paths[file] + " frame " + std::to_string(i);
        });
    for (std::thread& reader : readers) reader.join();
    for (const std::string& w : wrong) EXPECT_EQ(w, "");
}

TEST(GifReadAll, EveryFrameInTurnCostsAboutOneLoadOfTheLast)
{
    // Replaying frames 0 .. i for frame i costs about frames / 2 loads of the
    // last frame in all; reading on from the frame before costs about one.
    Shape shape{160, 120, 80, 33, false, DISPOSE_DO_NOT};
    shape.layers = 3;
    const std::vector<std::uint8_t> bytes = MakeAnimation(shape);
    const std::string path = WriteFile("in-turn.gif", bytes);
    ASSERT_FALSE(path.empty());
    std::vector<std::uint8_t> downloaded = bytes;
    CImageMemFile stream(downloaded.data(), downloaded.size());
    double all = 1e9, last = 1e9, allFromMemory = 1e9, lastFromMemory = 1e9;
    // The best of a few tries of each, side by side: the machine is shared.
    for (int attempt = 0; attempt < 3; ++attempt) {
        double start = ThreadSeconds();
        for (int i = 0; i < shape.frames; ++i) ASSERT_TRUE(LoadFrame(path, i).IsValid()) << i;
        all = std::min(all, ThreadSeconds() - start);
        start = ThreadSeconds();
        ASSERT_TRUE(LoadFrame(path, shape.frames - 1).IsValid());
        last = std::min(last, ThreadSeconds() - start);
        start = ThreadSeconds();
        for (int i = 0; i < shape.frames; ++i) ASSERT_TRUE(DecodeFrame(stream, i).IsValid()) << i;
        allFromMemory = std::min(allFromMemory, ThreadSeconds() - start);
        start = ThreadSeconds();
        ASSERT_TRUE(DecodeFrame(stream, shape.frames - 1).IsValid());
        lastFromMemory = std::min(lastFromMemory, ThreadSeconds() - start);
    }
    EXPECT_LT(all, 3 * last) << "all frames in turn " << all << " s, the last frame alone " << last << " s";
    EXPECT_LT(allFromMemory, 3 * lastFromMemory)
        << "from memory: all frames in turn " << allFromMemory << " s, the last frame alone " << lastFromMemory << " s";
}
