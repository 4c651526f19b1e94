// Drawing state shared by the Windows metafile (WMF) and enhanced metafile
// (EMF) readers: the object table, selected pen, brush and font, the
// window/viewport mapping and the current position, played onto a QPainter.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <optional>
#include <variant>
#include <vector>

namespace imagecodec {

class MetafilePlayer {
public:
    // Picture size in pixels and the logical rectangle that maps onto it.
    MetafilePlayer(QPainter& painter, QRectF frame, QSizeF pixels);

    // Objects: creation takes the given slot (EMF) or the lowest free one (WMF).
    void AddObject(std::optional<unsigned> slot, std::variant<std::monostate, QPen, QBrush, QFont> object);
    void SelectObject(unsigned slot);
    void SelectStock(unsigned id);
    void DeleteObject(unsigned slot);

    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void SetMapMode(int mode) { m_mapMode = mode; Apply(); }
    void SetFillMode(int mode) { m_winding = mode == 2; }
    void SetTextColour(QColor c) { m_textColour = c; }
    void SetBackground(QColor c) { m_background = c; }
    void SetBackgroundMode(int mode) { m_opaqueBackground = mode == 2; }
    void SaveDC();
    void RestoreDC(int relative);

    void MoveTo(QPointF p) { m_position = p; }
    void LineTo(QPointF p);
    void Rectangle(QRectF r);
    void RoundRect(QRectF r, QSizeF corner);
    void Ellipse(QRectF r);
    void Polygon(const QPolygonF& p);
    void Polyline(const QPolygonF& p);
    void PolyPolygon(const std::vector<QPolygonF>& polys);
    void Bezier(const QPolygonF& p);
    void Text(QPointF at, const QString& text);

    // Windows colour reference 0x00BBGGRR.
    static QColor Colour(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
    static QPen MakePen(unsigned style, double width, QColor colour);
    static QBrush MakeBrush(unsigned style, QColor colour, unsigned hatch);

private:
    struct State {
        QPen pen;
        QBrush brush;
        QFont font;
        QPointF windowOrg, windowExt, viewportOrg, viewportExt;
        int mapMode;
    };
    void Apply();

    QPainter& m_painter;
    QRectF m_frame;
    QSizeF m_pixels;
    std::vector<std::variant<std::monostate, QPen, QBrush, QFont>> m_objects;
    std::vector<bool> m_used;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QColor m_textColour = Qt::black;
    QColor m_background = Qt::white;
    bool m_opaqueBackground = true;
    bool m_winding = false;
    QPointF m_position;
    QPointF m_windowOrg, m_windowExt, m_viewportOrg, m_viewportExt;
    bool m_haveWindowExt = false;
    int m_mapMode = 1;
    std::vector<State> m_saved;
};

} // namespace imagecodec
