// The selection mask: one byte per pixel, rows from the bottom, 0 = outside.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/faceimage.h"

// Allocates a zeroed byte for each pixel only when no mask exists yet, so calling it again keeps
// an existing selection. It fails with "No picture" when the picture is not valid.
bool CFaceImage::SelectionCreate()
{
    if (!IsValid()) {
        SetLastError("No picture");
        return false;
    }
    if (m_selection.empty()) m_selection.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    return true;
}

// A level of 0 deselects everything but keeps the mask allocated, unlike SelectionDelete.
bool CFaceImage::SelectionClear(std::uint8_t level)
{
    if (!SelectionCreate()) return false;
    std::fill(m_selection.begin(), m_selection.end(), level);
    return true;
}

// Frees the memory as well; afterwards SelectionGet answers 0 for every pixel until a mask is
// created again.
bool CFaceImage::SelectionDelete()
{
    m_selection.clear();
    m_selection.shrink_to_fit();
    return true;
}

// An allocated mask that is all zeros counts as no selection, the same as having no mask.
bool CFaceImage::SelectionIsValid() const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [](std::uint8_t v) { return v != 0; });
}

std::uint8_t CFaceImage::SelectionGet(long x, long y) const
{
    if (m_selection.empty() || !IsInside(x, y)) return 0;
    return m_selection[static_cast<std::size_t>(y) * m_width + x];
}

bool CFaceImage::SelectionIsInside(long x, long y) const
{
    return SelectionGet(x, y) != 0;
}

// Scans the whole mask. The result uses the picture's bottom-up rows: top is the highest selected
// row, bottom is one below the lowest, and right is exclusive. For a single pixel at (3, 5) this
// gives left 3, top 5, right 4, bottom 4; with no selected pixel the box is emptied and false
// returned.
bool CFaceImage::SelectionGetBox(CRect& box) const
{
    int left = m_width, right = -1, low = m_height, high = -1;
    for (int y = 0; y < m_height && !m_selection.empty(); ++y) {
        const std::uint8_t* row = m_selection.data() + static_cast<std::size_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            if (!row[x]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            low = std::min(low, y);
            high = std::max(high, y);
        }
    }
    if (right < 0) {
        box.SetRectEmpty();
        return false;
    }
    box = CRect(left, high, right + 1, low - 1);
    return true;
}

bool CFaceImage::SelectionAddRect(CRect rect, std::uint8_t level)
{
    if (!SelectionCreate()) return false;
    // Reads a rect the way SelectionGetBox writes one, so its output marks the same pixels again.
    // Rows bottom+1 through top are marked, and columns from the smaller x up to but not including
    // the larger. For example, (2, 5, 4, 4) marks x 2 and 3 in row 5.
    const int top = std::max(rect.top, rect.bottom);
    const int bottom = std::min(rect.top, rect.bottom);
    const int x0 = std::max(0, std::min(rect.left, rect.right));
    const int x1 = std::min(m_width, std::max(rect.left, rect.right));
    for (int y = std::max(0, bottom + 1); y <= std::min(m_height - 1, top); ++y)
        for (int x = x0; x < x1; ++x) m_selection[static_cast<std::size_t>(y) * m_width + x] = level;
    return true;
}

bool CFaceImage::SelectionAddPolygon(const CPoint* points, long count, std::uint8_t level)
{
    if (!points || count < 3) {
        SetLastError("A polygon needs at least three points");
        return false;
    }
    if (!SelectionCreate()) return false;
    auto mark = [&](long x, long y) {
        if (IsInside(x, y)) m_selection[static_cast<std::size_t>(y) * m_width + x] = level;
    };
    // Differences of int coordinates are taken in double: INT_MAX - INT_MIN has no int.
    // Inside: even-odd crossings of each row through the pixel centres.
    std::vector<double> xs;
    for (int y = 0; y < m_height; ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (long i = 0; i < count; ++i) {
            const CPoint a = points[i];
            const CPoint b = points[(i + 1) % count];
            // An edge counts only when its ends lie on opposite sides of the row's centre. The
            // half-open test counts a vertex that sits exactly on the centre once and skips
            // horizontal edges.
            if ((a.y + 0.5 <= cy) == (b.y + 0.5 <= cy)) continue;
            const double t = (cy - (a.y + 0.5)) / (double(b.y) - a.y);
            xs.push_back(a.x + 0.5 + t * (double(b.x) - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixel x has its centre at x + 0.5, so a span covers the centres between two
            // crossings. Crossings at 2.3 and 5.5 give from ceil(1.8) = 2 and to floor(5.0) = 5,
            // which marks pixels 2 to 5.
            const double from = std::max(0.0, std::ceil(xs[k] - 0.5));
            const double to = std::min(m_width - 1.0, std::floor(xs[k + 1] - 0.5));
            for (long x = static_cast<long>(from); x <= to; ++x) mark(x, y);
        }
    }
    // Outline: thin polygons still select their edges. Only the steps whose
    // point can round into the picture are walked, so an edge a billion
    // pixels long costs no more than one across the picture.
    for (long i = 0; i < count; ++i) {
        const CPoint a = points[i];
        const CPoint b = points[(i + 1) % count];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double steps = std::max(std::fabs(dx), std::fabs(dy));
        // An edge whose two ends coincide marks just that one point.
        if (steps == 0) {
            mark(a.x, a.y);
            continue;
        }
        // The part of the edge within a pixel of the picture, as a range of t.
        double t0 = 0, t1 = 1;
        // Narrows [t0, t1] to where p + t·d stays within [lo, hi]. An edge that is parallel to the
        // axis and lies outside the range sets t1 to -1 so that it is skipped. The bounds -1 and
        // the width or height keep points that still round onto the first or last pixel.
        auto clip = [&](double p, double d, double lo, double hi) {
            if (d == 0) {
                if (p < lo || p > hi) t1 = -1;
                return;
            }
            double u = (lo - p) / d, v = (hi - p) / d;
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
        };
        clip(a.x, dx, -1.0, m_width);
        clip(a.y, dy, -1.0, m_height);
        if (t0 > t1) continue;
        // Rounding outward by one step at each end avoids losing the step that lands on the
        // border; mark drops any point that falls outside.
        const long first = static_cast<long>(std::floor(t0 * steps));
        const long last = static_cast<long>(std::ceil(t1 * steps));
        for (long s = first; s <= last; ++s) {
            const double t = s / steps;
            mark(std::lround(a.x + t * dx), std::lround(a.y + t * dy));
        }
    }
    return true;
}
