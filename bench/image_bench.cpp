// The imaging kit on a 12-megapixel picture: JPEG and PNG decode and encode
// through the kit and through the bare codec libraries (the kit's own cost is
// the difference), Resample mode 2 to half size, and the per-pixel, split and
// FFT operations (wall time, and CPU time of all threads: they run on row
// bands over threads).
//
// The picture is a camera photo mirrored into tiles of 4000 x 3000 pixels.
// Its files are left in $TMPDIR/orvane-bench (bench12mp.jpg, .png, .bmp) so
// that bench/image_compare.sh can time djpeg, cjpeg and convert on them.
#include "bench/benchdata.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/rowbands.h"

namespace {

// 4000 x 3000 is 12,000,000 pixels. Every benchmark reports that count per iteration as items
// processed, so items per second read as source pixels per second, even where the output is
// smaller or larger.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Returns $TMPDIR/orvane-bench, or /tmp/orvane-bench when TMPDIR is unset. It creates any missing
// directories on each call; create_directories does nothing when they already exist.
std::filesystem::path BenchDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "orvane-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// The picture is built once, on the first call, as a function-local static, so only the first
// benchmark that asks pays for the tiling and the three saved files. It aborts instead of
// returning an empty picture because every benchmark assumes 4000 x 3000 at 24 bits.
const CFaceImage& Picture()
{
    static const CFaceImage picture = [] {
        const std::string path = BenchData::Path("photos/messi5.jpg");
        CFaceImage photo(path.c_str(), FORMAT_JPG);
        CFaceImage big;
        if (!photo.IsValid() || !big.Create(kWidth, kHeight, 24)) {
            std::fprintf(stderr, "image_bench: cannot read %s or make a %d x %d picture\n", path.c_str(), kWidth, kHeight);
            std::abort();
        }
        const int w = photo.GetWidth(), h = photo.GetHeight();
        for (int y = 0; y < kHeight; ++y) {
            const int ty = (y / h) % 2 ? h - 1 - y % h : y % h;
            for (int x = 0; x < kWidth; ++x) {
                const int tx = (x / w) % 2 ? w - 1 - x % w : x % w;
                big.SetPixelColor(x, y, photo.GetPixelColor(tx, ty, false));
            }
        }
        // This is the same quality that BM_JpegEncodeLibjpeg passes to jpeg_set_quality.
        big.SetJpegQuality(90);
        const std::filesystem::path dir = BenchDir();
        big.Save((dir / "bench12mp.jpg").c_str(), FORMAT_JPG);
        big.Save((dir / "bench12mp.png").c_str(), FORMAT_PNG);
        big.Save((dir / "bench12mp.bmp").c_str(), FORMAT_BMP);
        return big;
    }();
    return picture;
}

// Encodes a copy of the picture into a memory file and copies the bytes out into a vector before
// the file goes out of scope. It aborts on failure, so no decode benchmark ever starts from
// missing input.
std::vector<std::uint8_t> Encoded(int type)
{
    CFaceImage copy(Picture());
    CImageMemFile file;
    file.Open();
    if (!copy.Encode(&file, type)) std::abort();
    const std::uint8_t* data = file.GetBuffer(false);
    return std::vector<std::uint8_t>(data, data + file.Size());
}

// Encoded once and cached, so the decode benchmarks time only the decoding. PngBytes below works
// the same way.
const std::vector<std::uint8_t>& JpegBytes()
{
    static const std::vector<std::uint8_t> bytes = Encoded(FORMAT_JPG);
    return bytes;
}

const std::vector<std::uint8_t>& PngBytes()
{
    static const std::vector<std::uint8_t> bytes = Encoded(FORMAT_PNG);
    return bytes;
}

// Decodes into a fresh image each round, so allocating the picture counts, just as it does for the
// library decoders that allocate their own buffer. DoNotOptimize keeps the result from being
// discarded as dead code.
void KitDecode(benchmark::State& state, const std::vector<std::uint8_t>& bytes, int type)
{
    for (auto _ : state) {
        CFaceImage image;
        if (!image.Decode(bytes.data(), bytes.size(), type)) state.SkipWithError(image.GetLastError());
        benchmark::DoNotOptimize(image.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The copy is made once, outside the loop. Each round encodes into a new memory file, so the
// file's buffer growth is timed too.
void KitEncode(benchmark::State& state, int type)
{
    CFaceImage picture(Picture());
    for (auto _ : state) {
        CImageMemFile file;
        file.Open();
        if (!picture.Encode(&file, type)) state.SkipWithError(picture.GetLastError());
        benchmark::DoNotOptimize(file.Size());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_JpegDecodeKit(benchmark::State& state)
{
    KitDecode(state, JpegBytes(), FORMAT_JPG);
}

void BM_JpegEncodeKit(benchmark::State& state)
{
    KitEncode(state, FORMAT_JPG);
}

void BM_PngDecodeKit(benchmark::State& state)
{
    KitDecode(state, PngBytes(), FORMAT_PNG);
}

void BM_PngEncodeKit(benchmark::State& state)
{
    KitEncode(state, FORMAT_PNG);
}

// libjpeg-turbo alone: memory source, BGR rows into a new buffer (as any
// decoder that hands out a picture needs one).
void BM_JpegDecodeLibjpeg(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = JpegBytes();
    for (auto _ : state) {
        // 4000 * 3 * 3000 = 36,000,000 bytes, allocated inside the loop to match KitDecode, which
        // builds a new image each round.
        std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[static_cast<size_t>(kWidth) * 3 * kHeight]);
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        // JCS_EXT_BGR is a libjpeg-turbo extension that delivers B, G, R per pixel. This is the
        // same order the encoders below read from the kit's rows.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        // Rows land top-down and tightly packed at output_scanline * 12000 bytes; for example,
        // scanline 2 starts at byte 24000.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = &pixels[static_cast<size_t>(cinfo.output_scanline) * kWidth * 3];
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_JpegEncodeLibjpeg(benchmark::State& state)
{
    const CFaceImage& picture = Picture();
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &out, &outSize);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // The kit's rows are indexed from the bottom, so GetBits(kHeight - 1 - s) is image row
            // s counted from the top; scanline 0 reads GetBits(2999). The const_cast exists only
            // because jpeg_write_scanlines takes non-const row pointers.
            JSAMPROW row = const_cast<JSAMPROW>(picture.GetBits(kHeight - 1 - static_cast<int>(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(outSize);
        // jpeg_mem_dest allocates out with malloc and grows it as needed, so it is released with
        // free after each round.
        std::free(out);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// libpng alone: the simplified API from memory into a new BGR buffer.
void BM_PngDecodeLibpng(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = PngBytes();
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[static_cast<size_t>(kWidth) * 3 * kHeight]);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // begin_read fills width and height from the header. format is then set to BGR before
        // finish_read, and row stride 0 lets libpng use the packed stride of width * 3.
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        image.format = PNG_FORMAT_BGR;
        png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_PngEncodeLibpng(benchmark::State& state)
{
    const CFaceImage& picture = Picture();
    // Bottom-up rows: a negative stride from the last row.
    const std::uint8_t* top = picture.GetBits(kHeight - 1);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_BGR;
        png_alloc_size_t size = 0;
        // In png.h, png_image_write_get_memory_size is a macro that runs png_image_write_to_memory
        // with no buffer to count the bytes. Each round therefore compresses the picture twice.
        png_image_write_get_memory_size(image, size, 0, top, -picture.GetEffWidth(), nullptr);
        std::vector<std::uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, top, -picture.GetEffWidth(), nullptr);
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Items count the 12,000,000 source pixels, not the 3,000,000 written to the half-size result.
void BM_ResampleHalfBspline(benchmark::State& state)
{
    CFaceImage picture(Picture());
    for (auto _ : state) {
        CFaceImage half;
        picture.Resample(kWidth / 2, kHeight / 2, 2, &half);
        benchmark::DoNotOptimize(half.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The argument is the kit's thread count (0 = one per core, 1 = compare with
// single-threaded tools).
void UseThreads(const benchmark::State& state)
{
    // The codec benchmarks and BM_ResampleHalfBspline never call this and take no argument. The
    // benchmarks that do call it are registered as Arg(1) then Arg(0): one thread, then one per
    // core.
    SetImageThreadCount(static_cast<int>(state.range(0)));
}

// The per-pixel operations run on a copy of the picture, in place, each
// iteration on the previous result (they cost the same on any content).
void BM_HistogramEqualize(benchmark::State& state)
{
    UseThreads(state);
    CFaceImage picture(Picture());
    // Runs in place on the same copy each round, so round k works on the result of round k - 1.
    for (auto _ : state) picture.HistogramEqualize();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Negative(benchmark::State& state)
{
    UseThreads(state);
    CFaceImage picture(Picture());
    for (auto _ : state) picture.Negative();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_SplitRGB(benchmark::State& state)
{
    UseThreads(state);
    CFaceImage picture(Picture());
    for (auto _ : state) {
        // Three new planes are allocated each round, and that allocation is part of the timed
        // cost.
        CFaceImage r, g, b;
        picture.SplitRGB(&r, &g, &b);
        benchmark::DoNotOptimize(b.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// FFT of the grey picture (the command transforms grey pictures), magnitude
// and phase; also left as bench12mp-grey.bmp for ImageMagick's -fft.
void BM_FFT2(benchmark::State& state)
{
    UseThreads(state);
    CFaceImage grey(Picture());
    grey.GrayScale();
    // Saved once, before the loop, so writing the file is not timed.
    grey.Save((BenchDir() / "bench12mp-grey.bmp").c_str(), FORMAT_BMP);
    for (auto _ : state) {
        // re starts as a new copy of the grey picture each round, so every transform begins from
        // the same input. That copy is inside the timed loop; scratch only carries the call.
        CFaceImage re(grey), im, scratch;
        scratch.FFT2(&re, &im, nullptr, nullptr, 1, false, true);
        benchmark::DoNotOptimize(re.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// --- geometry and neighbourhood filters (kitgeo) ---------------------------

// In-place operations work on a fresh copy each round; the copy is not timed.
template <typename Op>
void InPlace(benchmark::State& state, Op op)
{
    UseThreads(state);
    for (auto _ : state) {
        // Pausing keeps the 36 MB copy out of the timing. The pause itself costs little beside a
        // filter over 12 megapixels.
        state.PauseTiming();
        CFaceImage picture(Picture());
        state.ResumeTiming();
        if (!op(picture)) state.SkipWithError(picture.GetLastError());
        benchmark::DoNotOptimize(picture.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_FilterBlur3x3(benchmark::State& state)
{
    // The box kernel's weights sum to 9, which the divisor 9 matches.
    static const std::int32_t kernel[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    InPlace(state, [](CFaceImage& p) { return p.Filter(kernel, 3, 9, 0); });
}

void BM_FilterGauss5x5(benchmark::State& state)
{
    // The rows sum to 4 + 12 + 20 + 12 + 4 = 52, the divisor passed on the next line.
    static const std::int32_t kernel[] = {0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8, 4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0};
    InPlace(state, [](CFaceImage& p) { return p.Filter(kernel, 5, 52, 0); });
}

void BM_Median3(benchmark::State& state)
{
    InPlace(state, [](CFaceImage& p) { return p.Median(3); });
}

void BM_Rotate2Bilinear(benchmark::State& state)
{
    UseThreads(state);
    CFaceImage picture(Picture());
    for (auto _ : state) {
        CFaceImage turned;
        // Rotates into a new image each round, leaving the source untouched, so no fresh copy is
        // needed as in InPlace.
        if (!picture.Rotate2(12.345, &turned, 2, 2)) state.SkipWithError(picture.GetLastError());
        benchmark::DoNotOptimize(turned.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_Resample2DoubleBicubic(benchmark::State& state)
{
    UseThreads(state);
    CFaceImage picture(Picture());
    for (auto _ : state) {
        CFaceImage big;
        // Doubling gives 8000 x 6000 = 48 megapixels written, while items still count the 12 M
        // source pixels.
        if (!picture.Resample2(2 * kWidth, 2 * kHeight, 4, 5, &big)) state.SkipWithError(picture.GetLastError());
        benchmark::DoNotOptimize(big.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

// UseRealTime reports wall time, since the work is split over threads and per-thread CPU time
// would understate it.
BENCHMARK(BM_FilterBlur3x3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterGauss5x5)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Median3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rotate2Bilinear)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resample2DoubleBicubic)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncodeLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeKit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleHalfBspline)->Unit(benchmark::kMillisecond);
// MeasureProcessCPUTime adds the CPU time of all threads alongside the wall time, which shows the
// cost of the row-band split.
BENCHMARK(BM_HistogramEqualize)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Negative)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SplitRGB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FFT2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
