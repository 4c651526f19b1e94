// Jobs without a parameter dialog: each calls one kit operation with fixed
// arguments on the job's copy of the picture.
#include "app/imageops/imageoperation.h"

#include "app/commandids.h"
#include "app/imageops/outlinemove.h"
#include "platform/image/faceimage.h"

#include <cstdint>
#include <vector>

namespace {

using Call = void (*)(CFaceImage&);
using MoveOutline = void (*)(SelectionOutline&, const CFaceImage&);

// One table row: the kit call, an optional outline move given the changed picture, and the
// movesPixels mark; a row with no move gets no moveOutline.
struct Plain {
    unsigned id;
    Call call;
    MoveOutline move = nullptr;
    bool movesPixels = false;
};

// Named true, so that the last column of kPlain reads as what it marks.
constexpr bool kMoves = true;

// The kit's result is not examined: a failing call leaves the picture as the
// kit left it, and the undo step taken before it goes back.
const Plain kPlain[] = {
    {ID_MIRROR, [](CFaceImage& p) { p.Mirror(); },
     [](SelectionOutline& o, const CFaceImage& p) { MirrorOutline(o, static_cast<int>(p.GetWidth())); }, kMoves},
    {ID_FLIP, [](CFaceImage& p) { p.Flip(); },
     [](SelectionOutline& o, const CFaceImage& p) { FlipOutline(o, static_cast<int>(p.GetHeight())); }, kMoves},
    {ID_NEGATIVE, [](CFaceImage& p) { p.Negative(); }},
    {ID_ROTATE_LEFT, [](CFaceImage& p) { p.RotateLeft(nullptr); },
     [](SelectionOutline& o, const CFaceImage& p) { TurnOutlineLeft(o, static_cast<int>(p.GetHeight())); }, kMoves},
    {ID_ROTATE_RIGHT, [](CFaceImage& p) { p.RotateRight(nullptr); },
     [](SelectionOutline& o, const CFaceImage& p) { TurnOutlineRight(o, static_cast<int>(p.GetWidth())); }, kMoves},
    {ID_GRAYSCALE, [](CFaceImage& p) { p.GrayScale(); }},
    {ID_HISTOGRAM_STRETCH, [](CFaceImage& p) { p.HistogramStretch(0); }},
    {ID_HISTOGRAM_STRETCH1, [](CFaceImage& p) { p.HistogramStretch(1); }},
    {ID_HISTOGRAM_STRETCH2, [](CFaceImage& p) { p.HistogramStretch(2); }},
    {ID_HISTOGRAM_EQUALIZE, [](CFaceImage& p) { p.HistogramEqualize(); }},
    {ID_HISTOGRAM_NORMALIZE, [](CFaceImage& p) { p.HistogramNormalize(); }},
    {ID_HISTOGRAM_LOG, [](CFaceImage& p) { p.HistogramLog(); }},
    {ID_HISTOGRAM_ROOT, [](CFaceImage& p) { p.HistogramRoot(); }},
    {ID_LIGHTEN, [](CFaceImage& p) { p.Light(20, 0); }},
    {ID_DARKEN, [](CFaceImage& p) { p.Light(-20, 0); }},
    {ID_NOISE, [](CFaceImage& p) { p.Noise(50); }},
    {ID_MEDIAN, [](CFaceImage& p) { p.Median(3); }},
    {ID_ERODE, [](CFaceImage& p) { p.Erode(2); }},
    {ID_DILATE, [](CFaceImage& p) { p.Dilate(2); }},
    {ID_CONTOUR, [](CFaceImage& p) { p.Contour(); }},
    {ID_EDGE, [](CFaceImage& p) { p.Edge(2); }},
    {ID_JITTER, [](CFaceImage& p) { p.Jitter(2); }},
    {ID_LIGHT_COMPENSATION, [](CFaceImage& p) { p.LightCompensation(); }},
    {ID_PINCH, [](CFaceImage& p) { p.CircleTransform(1, 0, 100.0); }, nullptr, kMoves},
    {ID_PUNCH, [](CFaceImage& p) { p.CircleTransform(0, 0, 100.0); }, nullptr, kMoves},
    {ID_TWIRL, [](CFaceImage& p) { p.CircleTransform(2, 0, 100.0); }, nullptr, kMoves},
    {ID_CYLINDER, [](CFaceImage& p) { p.CircleTransform(3, 0, 100.0); }, nullptr, kMoves},
    {ID_BATHROOM, [](CFaceImage& p) { p.CircleTransform(4, 0, 1.0); }, nullptr, kMoves},
};

// A size by size kernel of size * size weights, with divisor and offset passed to Filter
// unchanged.
struct Kernel {
    unsigned id;
    std::vector<std::int32_t> weights;
    int size, divisor, offset;
};

// For blur, soften, both Gaussians and sharpen the divisor equals the weight sum (9, 16, 16, 52,
// and 15 - 8 = 7); edge and emboss weights sum to 0 and take divisors -1 and 0 with offsets 255
// and 127.
const Kernel kKernels[] = {
    {ID_FILTER_BLUR, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 9, 0},
    {ID_FILTER_SOFTEN, {1, 1, 1, 1, 8, 1, 1, 1, 1}, 3, 16, 0},
    {ID_FILTER_GAUSSIAN3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 16, 0},
    {ID_FILTER_GAUSSIAN5, {0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8, 4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0}, 5, 52, 0},
    {ID_FILTER_SHARPEN, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 3, 7, 0},
    {ID_FILTER_EDGE, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 3, -1, 255},
    {ID_FILTER_EMBOSS, {0, 0, -1, 0, 0, 0, 1, 0, 0}, 3, 0, 127},
};

} // namespace

// Each table row becomes an operation with only id, run and movesPixels set, the rest at
// ImageOperation's defaults.
void AddPlainOperations(std::vector<ImageOperation>& rows)
{
    for (const Plain& plain : kPlain) {
        // The function pointer is captured by value, so the run closure does not refer back to the
        // table.
        ImageOperation row{.id = plain.id,
                           .run = [call = plain.call](CFaceImage& p, OpRun&) { call(p); },
                           .movesPixels = plain.movesPixels};
        // The two-argument move is wrapped into moveOutline's three-argument shape, and the OpRun
        // is ignored.
        if (plain.move)
            row.moveOutline = [move = plain.move](SelectionOutline& o, const CFaceImage& p, const OpRun&) { move(o, p); };
        rows.push_back(std::move(row));
    }
    for (const Kernel& k : kKernels)
        rows.push_back({.id = k.id, .run = [&k](CFaceImage& p, OpRun&) {
                            p.Filter(k.weights.data(), k.size, k.divisor, k.offset);
                        }});
    // The contrast commands pass p0, which they set to 0 themselves.
    for (auto [id, contrast] : {std::pair{unsigned(ID_MORE_CONTRAST), 25L}, std::pair{unsigned(ID_LESS_CONTRAST), -25L}})
        rows.push_back({.id = id,
                        .run = [contrast = contrast](CFaceImage& p, OpRun& run) { p.Light(run.params[0], contrast); },
                        .ask = [](CDemoDoc&, OpRun& run) {
                            // Light then gets 0 first and 25 or -25 second, the reverse of the
                            // lighten and darken rows, which pass 20 or -20 and then 0.
                            run.params[0] = 0;
                            return true;
                        }});
}
