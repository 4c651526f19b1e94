/*
 * Turns a picture into candidate face boxes. The skin colour model yields a binary skin map. The
 * tracer marks as edges the skin pixels that have a non-skin neighbour, walks each connected set
 * of edge pixels depth-first to get a bounding box, and keeps boxes large and dense enough with a
 * bounded aspect ratio. AddCandidate drops near-duplicate boxes, and SortCandidates orders the
 * rest by density, then area. The visited flag in the shared pixel state keeps each edge pixel
 * from starting a second trace.
 */
#include "modules/detector/skincandidates.h"

#include "modules/detector/rectoverlap.h"
#include "modules/detector/skincolormodel.h"

#include <utility>

namespace {

// East, south-east, south, south-west, west, north-west, north, north-east
// as (row, column) offsets with rows counted downward.
constexpr int kNeighbours[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

// Per-pixel flags: skin is copied from the map, edge is set by the constructor, and visited is set
// by Trace.
struct PixelState {
    std::uint8_t skin = 0;
    std::uint8_t edge = 0;
    std::uint8_t visited = 0;
};

class CCandidateTracer {
public:
    CCandidateTracer(const std::vector<std::uint8_t>& skin, int width, int height);
    void Run(SkinCandidates& out);

private:
    // The neighbour's position, clamped into the picture.
    int Neighbour(int x, int y, int k) const;
    CRect Trace(int x, int y);
    void Keep(const CRect& box, SkinCandidates& out) const;

    int m_width, m_height;
    std::vector<PixelState> m_state;
    std::vector<int> m_stack;
};

// The skin map must hold width*height entries, row by row.
CCandidateTracer::CCandidateTracer(const std::vector<std::uint8_t>& skin, int width, int height)
    : m_width(width), m_height(height), m_state(skin.size())
{
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            PixelState& s = m_state[static_cast<size_t>(y) * width + x];
            s.skin = skin[static_cast<size_t>(y) * width + x];
            if (!s.skin) continue;
            for (int k = 0; k < 8; ++k) {
                // Neighbours are clamped into the picture, so the border never counts as non-skin;
                // a skin pixel in a corner is an edge only if an inside neighbour is not skin.
                if (!skin[Neighbour(x, y, k)]) {
                    s.edge = 1;
                    break;
                }
            }
        }
    }
}

// For example, x = 0 with k = 4 (west) gives nx = -1, which clamps to 0 and returns the pixel
// itself.
int CCandidateTracer::Neighbour(int x, int y, int k) const
{
    int ny = y + kNeighbours[k][0];
    int nx = x + kNeighbours[k][1];
    nx = nx < 0 ? 0 : (nx > m_width - 1 ? m_width - 1 : nx);
    ny = ny < 0 ? 0 : (ny > m_height - 1 ? m_height - 1 : ny);
    return ny * m_width + nx;
}

// Marks the current pixel visited and takes its first unvisited edge neighbour as the next step,
// growing the box to that neighbour's position. Further unvisited edge neighbours are pushed on
// the stack. When a pixel has no unvisited edge neighbour, the walk resumes from the top of the
// stack, and it ends when the stack is empty.
CRect CCandidateTracer::Trace(int x, int y)
{
    CRect box(x, y, x, y);
    m_stack.clear();
    int current = y * m_width + x;
    for (;;) {
        m_state[current].visited = 1;
        const int cx = current % m_width, cy = current / m_width;
        int next = -1;
        for (int k = 0; k < 8; ++k) {
            const int n = Neighbour(cx, cy, k);
            if (!m_state[n].edge || m_state[n].visited) continue;
            if (next >= 0) {
                m_stack.push_back(n);
                continue;
            }
            next = n;
            const int col = n % m_width, row = n / m_width;
            // The box starts as a single point, so left never exceeds right and the else-if
            // branches do not miss a case.
            if (col < box.left) box.left = col;
            else if (col > box.right) box.right = col;
            if (row < box.top) box.top = row;
            else if (row > box.bottom) box.bottom = row;
        }
        if (next >= 0) {
            current = next;
        } else if (!m_stack.empty()) {
            current = m_stack.back();
            m_stack.pop_back();
        } else {
            return box;
        }
    }
}

void CCandidateTracer::Keep(const CRect& box, SkinCandidates& out) const
{
    const int dx = box.right - box.left, dy = box.bottom - box.top;
    // A one-pixel or one-line outline has no area: no density to measure.
    if (dx < 19 || dy < 19) return;
    long long count = 0;
    // Counts skin over dx*dy pixels, excluding the last column and row, so the density stays
    // between 0 and 1; a 20 x 40 box with 480 skin pixels has density 0.6 and aspect 2, and is
    // kept.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) count += m_state[static_cast<size_t>(y) * m_width + x].skin;
    const float density = static_cast<float>(static_cast<double>(count) / dx / dy);
    const float aspect = static_cast<float>(static_cast<double>(dy) / dx);
    if (density < 0.3 || aspect < 0.3 || aspect > 3.0) return;

    AddCandidate(out, box, density);
}

void CCandidateTracer::Run(SkinCandidates& out)
{
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const PixelState& s = m_state[static_cast<size_t>(y) * m_width + x];
            // Only unvisited skin edge pixels start a trace, so an outline already walked is not
            // traced again.
            if (s.skin && s.edge && !s.visited) Keep(Trace(x, y), out);
        }
    }
    SortCandidates(out);
}

}  // namespace

// The boxes are checked in order and the first decisive overlap wins. A new box that lies 80% or
// more inside an existing one is dropped; an existing box 80% or more inside the new one is
// replaced by it. Otherwise the new box is appended.
void AddCandidate(SkinCandidates& out, const CRect& box, float density)
{
    // The box is compared in the inclusive form the trace produced, as a
    // CRect whose right and bottom are the last column and row.
    for (size_t j = 0; j < out.boxes.size(); ++j) {
        float coverOld, coverNew;
        if (!RectOverlap(out.boxes[j], box, coverOld, coverNew)) continue;
        if (coverNew >= 0.8) return;
        if (coverOld >= 0.8) {
            out.boxes[j] = box;
            out.densities[j] = density;
            return;
        }
    }
    out.boxes.push_back(box);
    out.densities.push_back(density);
}

void SortCandidates(SkinCandidates& out)
{
    auto area = [](const CRect& r) { return static_cast<long long>(r.bottom - r.top) * (r.right - r.left); };
    // Exchange sort that keeps boxes and densities parallel: higher density comes first, and for
    // equal densities the smaller area comes first.
    for (size_t i = 0; i < out.boxes.size(); ++i) {
        for (size_t j = i + 1; j < out.boxes.size(); ++j) {
            if (out.densities[i] < out.densities[j]) {
                std::swap(out.boxes[i], out.boxes[j]);
                std::swap(out.densities[i], out.densities[j]);
            } else if (out.densities[i] == out.densities[j] && area(out.boxes[i]) > area(out.boxes[j])) {
                std::swap(out.boxes[i], out.boxes[j]);
            }
        }
    }
}

SkinCandidates FindSkinCandidates(const RGBQUAD* const* rows, int width, int height)
{
    SkinCandidates out;
    // An empty picture gives no skin map and no boxes.
    if (width <= 0 || height <= 0) return out;
    CSkinColorModel model(rows, width, height);
    // The steps run in this order: likelihood, then binarization, and only then is the map read
    // into out.skin for the tracer.
    model.ComputeLikelihood();
    model.Binarize();
    out.skin = model.SkinMap();
    CCandidateTracer(out.skin, width, height).Run(out);
    return out;
}
