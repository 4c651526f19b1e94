/*
 * MetafilePlayer keeps the drawing state that metafile records change and draws each shape onto
 * the borrowed QPainter with that state. Whenever an origin, extent or map mode changes, it merges
 * the window/viewport mapping with the scale from the frame rectangle to the pixel size into one
 * QTransform and sets it on the painter. Pens, brushes and fonts live in a slot table; selecting a
 * slot copies its object into the current state, which every drawing call hands to the painter
 * just before drawing. SaveDC and RestoreDC keep a stack of snapshots of that state.
 */
#include "platform/image/codecs/metafileplayer.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace imagecodec {
namespace {

// AddObject drops any object whose slot would reach this value, so the slot table holds at most
// 65536 entries.
constexpr unsigned kMaxObjects = 65536;
// SaveDC ignores saves beyond this depth.
constexpr std::size_t kMaxSavedStates = 1024;
// Only these two map modes scale by the extents; any other mode keeps one logical unit per frame
// unit, though the origins still shift the drawing.
enum { kAnisotropic = 8, kIsotropic = 7 };

} // namespace

// Apply runs here so the frame-to-pixel scale is on the painter even if the metafile never sets a
// mapping.
MetafilePlayer::MetafilePlayer(QPainter& painter, QRectF frame, QSizeF pixels)
    : m_painter(painter), m_frame(frame), m_pixels(pixels), m_pen(MakePen(0, 0, Qt::black)), m_brush(Qt::white)
{
    m_font.setPixelSize(12);
    Apply();
}

// The low four bits of the style pick the Qt style; 5 gives no pen, and 6 or more gives a solid
// line. Widths up to 1 become a cosmetic 1-pixel pen that ignores the transform; a width of 3 is 3
// logical units and scales with the transform.
QPen MetafilePlayer::MakePen(unsigned style, double width, QColor colour)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    const unsigned s = style & 0xF;
    QPen pen(colour);
    pen.setStyle(s < 7 ? styles[s] : Qt::SolidLine);
    if (width <= 1) {
        pen.setCosmetic(true);
        pen.setWidth(1);
    } else {
        pen.setWidthF(width);
    }
    return pen;
}

// Style 0 is solid, 1 is empty and 2 is hatched, where a hatch of 6 or more falls back to solid;
// every other style gives grey.
QBrush MetafilePlayer::MakeBrush(unsigned style, QColor colour, unsigned hatch)
{
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    switch (style) {
    case 0: return QBrush(colour);
    case 1: return QBrush(Qt::NoBrush);
    case 2: return QBrush(colour, hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    default: return QBrush(Qt::gray); // pattern brushes: a neutral fill
    }
}

// With a slot given, any object already there is replaced; without one, the first free slot is
// used. For example, with slots 0 and 2 in use it takes 1, and with no gap it appends. Both
// vectors grow together so they keep the same indexes.
void MetafilePlayer::AddObject(std::optional<unsigned> slot, std::variant<std::monostate, QPen, QBrush, QFont> object)
{
    unsigned at = 0;
    if (slot) {
        at = *slot;
    } else {
        while (at < m_used.size() && m_used[at])
            ++at;
    }
    if (at >= kMaxObjects)
        return;
    if (at >= m_objects.size()) {
        m_objects.resize(at + 1);
        m_used.resize(at + 1, false);
    }
    m_objects[at] = std::move(object);
    m_used[at] = true;
}

// An out-of-range, deleted or empty slot leaves the state unchanged. Selection copies the object,
// so deleting the slot afterwards keeps the current pen, brush or font.
void MetafilePlayer::SelectObject(unsigned slot)
{
    if (slot >= m_objects.size() || !m_used[slot])
        return;
    if (const auto* pen = std::get_if<QPen>(&m_objects[slot]))
        m_pen = *pen;
    else if (const auto* brush = std::get_if<QBrush>(&m_objects[slot]))
        m_brush = *brush;
    else if (const auto* font = std::get_if<QFont>(&m_objects[slot]))
        m_font = *font;
}

// Ids 0 to 4 are brushes from white to black, 5 is an empty brush and 6 to 8 are pens; other ids
// change nothing.
void MetafilePlayer::SelectStock(unsigned id)
{
    switch (id) {
    case 0: m_brush = QBrush(Qt::white); break;
    case 1: m_brush = QBrush(QColor(192, 192, 192)); break;
    case 2: m_brush = QBrush(QColor(128, 128, 128)); break;
    case 3: m_brush = QBrush(QColor(64, 64, 64)); break;
    case 4: m_brush = QBrush(Qt::black); break;
    case 5: m_brush = QBrush(Qt::NoBrush); break;
    case 6: m_pen = MakePen(0, 0, Qt::white); break;
    case 7: m_pen = MakePen(0, 0, Qt::black); break;
    case 8: m_pen = QPen(Qt::NoPen); break;
    default: break;
    }
}

// The freed slot becomes the first candidate for the next AddObject without a slot; the vectors do
// not shrink.
void MetafilePlayer::DeleteObject(unsigned slot)
{
    if (slot < m_objects.size()) {
        m_objects[slot] = std::monostate{};
        m_used[slot] = false;
    }
}

// Each setter calls Apply so that records after it are drawn with the new mapping.
void MetafilePlayer::SetWindowOrg(double x, double y) { m_windowOrg = {x, y}; Apply(); }
void MetafilePlayer::SetWindowExt(double x, double y) { m_windowExt = {x, y}; Apply(); }
void MetafilePlayer::SetViewportOrg(double x, double y) { m_viewportOrg = {x, y}; Apply(); }
void MetafilePlayer::SetViewportExt(double x, double y) { m_viewportExt = {x, y}; Apply(); }

// The mapping is frame = viewportOrg + (logical − windowOrg) × scale. For example, a window extent
// of 1000×1000 with a viewport extent of 500×−250 gives sx 0.5 and sy −0.25 in anisotropic mode,
// and ±0.25 for both axes in isotropic mode, which keeps the y flip.
void MetafilePlayer::Apply()
{
    QTransform logical;
    // A zero extent would divide by zero, so scaling needs all four extents nonzero.
    const bool scaled = (m_mapMode == kAnisotropic || m_mapMode == kIsotropic) && m_windowExt.x() && m_windowExt.y() &&
                        m_viewportExt.x() && m_viewportExt.y();
    double sx = 1, sy = 1;
    if (scaled) {
        sx = m_viewportExt.x() / m_windowExt.x();
        sy = m_viewportExt.y() / m_windowExt.y();
        if (m_mapMode == kIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // logical -> frame space -> pixels
    logical = QTransform(sx, 0, 0, sy, m_viewportOrg.x() - m_windowOrg.x() * sx, m_viewportOrg.y() - m_windowOrg.y() * sy);
    // With a frame of 2000×1000 starting at x 100 and a picture of 400×200 pixels, px is 0.2 and
    // the left edge moves by −20 pixels. A zero frame side falls back to a scale of 1.
    const double px = m_frame.width() ? m_pixels.width() / m_frame.width() : 1;
    const double py = m_frame.height() ? m_pixels.height() / m_frame.height() : 1;
    const QTransform device(px, 0, 0, py, -m_frame.left() * px, -m_frame.top() * py);
    // QTransform multiplies with row vectors, so the logical mapping is applied first and the
    // device scale second.
    const QTransform t = logical * device;
    // If the result is not finite, for example from a huge extent ratio, the painter keeps its
    // previous transform.
    if (std::isfinite(t.m11()) && std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()))
        m_painter.setTransform(t);
}

// A snapshot holds the pen, brush, font, mapping and map mode; text colour, background, fill mode
// and current position are not saved.
void MetafilePlayer::SaveDC()
{
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back({m_pen, m_brush, m_font, m_windowOrg, m_windowExt, m_viewportOrg, m_viewportExt, m_mapMode});
}

// With three saves, −1 restores the third snapshot and leaves two on the stack, while 1 restores
// the first and empties it. A value of 0 or one beyond the stack is ignored. Negating through
// int64 keeps INT_MIN from overflowing.
void MetafilePlayer::RestoreDC(int relative)
{
    // Negative: that many levels back; positive: an absolute level (1 = first save).
    std::size_t keep;
    if (relative < 0) {
        if (std::size_t(-std::int64_t(relative)) > m_saved.size())
            return;
        keep = m_saved.size() - std::size_t(-std::int64_t(relative));
    } else {
        if (relative == 0 || std::size_t(relative) > m_saved.size())
            return;
        keep = std::size_t(relative) - 1;
    }
    // The snapshot is copied before the resize, because the resize destroys that entry.
    const State s = m_saved[keep];
    m_saved.resize(keep);
    m_pen = s.pen;
    m_brush = s.brush;
    m_font = s.font;
    m_windowOrg = s.windowOrg;
    m_windowExt = s.windowExt;
    m_viewportOrg = s.viewportOrg;
    m_viewportExt = s.viewportExt;
    m_mapMode = s.mapMode;
    Apply();
}

// The line starts at the current position, which then moves to its end for the next LineTo.
void MetafilePlayer::LineTo(QPointF p)
{
    m_painter.setPen(m_pen);
    m_painter.drawLine(m_position, p);
    m_position = p;
}

// Normalizing lets rectangles given with right before left or bottom before top still draw.
void MetafilePlayer::Rectangle(QRectF r)
{
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
    m_painter.drawRect(r.normalized());
}

void MetafilePlayer::RoundRect(QRectF r, QSizeF corner)
{
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
    // The corner size is the full width and height of the rounding ellipse, while Qt takes radii,
    // so both are halved.
    m_painter.drawRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
}

void MetafilePlayer::Ellipse(QRectF r)
{
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
    m_painter.drawEllipse(r.normalized());
}

void MetafilePlayer::Polygon(const QPolygonF& p)
{
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
    // SetFillMode(2) chooses winding fill; any other mode uses odd-even fill.
    m_painter.drawPolygon(p, m_winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void MetafilePlayer::Polyline(const QPolygonF& p)
{
    m_painter.setPen(m_pen);
    m_painter.drawPolyline(p);
}

// All the polygons go into one path so that the fill rule treats their overlaps as one shape; each
// polygon is closed.
void MetafilePlayer::PolyPolygon(const std::vector<QPolygonF>& polys)
{
    QPainterPath path;
    path.setFillRule(m_winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const QPolygonF& p : polys) {
        path.addPolygon(p);
        path.closeSubpath();
    }
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
    m_painter.drawPath(path);
}

// The first point starts the curve and each following group of three points adds one cubic
// segment. For example, with 6 points one segment is drawn and the last two points are dropped.
// The curve is stroked and not filled.
void MetafilePlayer::Bezier(const QPolygonF& p)
{
    if (p.size() < 4)
        return;
    QPainterPath path(p[0]);
    for (qsizetype i = 1; i + 2 < p.size(); i += 3)
        path.cubicTo(p[i], p[i + 1], p[i + 2]);
    m_painter.setPen(m_pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(path);
}

void MetafilePlayer::Text(QPointF at, const QString& text)
{
    // Fonts need a running GUI application (Qt aborts without one); a program
    // that has none gets the drawing without its text.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || text.isEmpty())
        return;
    m_painter.setFont(m_font);
    const QFontMetricsF metrics(m_font);
    // The position is the top-left of the text: the optional opaque fill covers the advance width
    // and font height from there, and the baseline sits one ascent lower.
    const QRectF box(at, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
    if (m_opaqueBackground)
        m_painter.fillRect(box, m_background);
    m_painter.setPen(m_textColour);
    m_painter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
}

} // namespace imagecodec
