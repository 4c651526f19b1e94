// Enhanced metafiles: the drawing records most files use.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/metafile.h"
#include "platform/image/codecs/metafileplayer.h"

namespace imagecodec {
namespace {

// Record type ids read from each record's header. Play ignores any type not listed here, and kEof
// ends playback.
enum : std::uint32_t {
    kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyPolygon = 8, kSetWindowExt = 9,
    kSetWindowOrg = 10, kSetViewportExt = 11, kSetViewportOrg = 12, kEof = 14, kSetMapMode = 17,
    kSetBkMode = 18, kSetPolyFillMode = 19, kSetTextColor = 24, kSetBkColor = 25, kMoveTo = 27, kSaveDC = 33,
    kRestoreDC = 34, kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42,
    kRectangle = 43, kRoundRect = 44, kLineTo = 54, kExtCreateFont = 82, kExtTextOutW = 84, kPolyBezier16 = 85,
    kPolygon16 = 86, kPolyline16 = 87, kPolyPolygon16 = 91, kExtCreatePen = 95,
};
// A SelectObject handle with this bit set names a stock object; the remaining bits are the stock
// index.
constexpr std::uint32_t kStockObject = 0x80000000;

// A record's bytes after its type and size; zero past its end.
struct Record {
    const std::uint8_t* data;
    std::size_t size;
    // Assembles a little-endian 32-bit value and returns 0 unless all four bytes lie inside the
    // record. A record shorter than its type implies therefore plays with zero fields instead of
    // reading past it.
    std::uint32_t U(std::size_t at) const
    {
        if (at + 4 > size)
            return 0;
        return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (std::uint32_t(data[at + 3]) << 24);
    }
    std::int32_t S(std::size_t at) const { return std::int32_t(U(at)); }
    // Same bounds rule for a 16-bit value, sign-extended to a point coordinate.
    std::int16_t S16(std::size_t at) const { return at + 2 <= size ? std::int16_t(data[at] | (data[at + 1] << 8)) : 0; }
    // Four 32-bit values in the order left, top, right, bottom.
    QRectF Rect(std::size_t at) const { return QRectF(QPointF(S(at), S(at + 4)), QPointF(S(at + 8), S(at + 12))); }
};

// Points after a bounds rectangle and a count: 32-bit or 16-bit pairs.
QPolygonF Points(const Record& r, std::size_t at, std::size_t count, bool small)
{
    // The count is clamped to the whole points that fit after at, so a bogus count cannot read
    // outside the record. Example: r.size 40, at 20, 8-byte points gives at most (40 - 20) / 8 = 2
    // points, whatever the count field says.
    const std::size_t each = small ? 4 : 8;
    count = std::min(count, (r.size - std::min(r.size, at)) / each);
    QPolygonF poly;
    poly.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t p = at + i * each;
        poly.append(small ? QPointF(r.S16(p), r.S16(p + 2)) : QPointF(r.S(p), r.S(p + 4)));
    }
    return poly;
}

void PolyPolygon(MetafilePlayer& player, const Record& r, bool small)
{
    // Layout: a 16-byte bounds box, the polygon count at 16, then from offset 24 one 32-bit point
    // count per polygon, followed by all the points. n is clamped to r.size / 4 so the loop stays
    // bounded; count entries past the record read as 0.
    const std::size_t n = std::min<std::size_t>(r.U(16), r.size / 4);
    std::vector<QPolygonF> polys;
    std::size_t at = 24 + 4 * n;
    // Polygons lie back to back. For 16-bit counts of 3 and 4: at starts at 24 + 8 = 32, the first
    // polygon uses bytes 32 to 43, and the second starts at 44. The loop stops once at reaches the
    // record's end.
    for (std::size_t i = 0; i < n && at < r.size; ++i) {
        const std::size_t count = r.U(24 + 4 * i);
        polys.push_back(Points(r, at, count, small));
        at += count * (small ? 4 : 8);
    }
    player.PolyPolygon(polys);
}

void Play(MetafilePlayer& player, std::uint32_t type, const Record& r)
{
    switch (type) {
    // Points start at 20, after the 16-byte bounds and the 4-byte count at 16.
    case kPolyBezier: player.Bezier(Points(r, 20, r.U(16), false)); break;
    case kPolyBezier16: player.Bezier(Points(r, 20, r.U(16), true)); break;
    case kPolygon: player.Polygon(Points(r, 20, r.U(16), false)); break;
    case kPolygon16: player.Polygon(Points(r, 20, r.U(16), true)); break;
    case kPolyline: player.Polyline(Points(r, 20, r.U(16), false)); break;
    case kPolyline16: player.Polyline(Points(r, 20, r.U(16), true)); break;
    case kPolyPolygon: PolyPolygon(player, r, false); break;
    case kPolyPolygon16: PolyPolygon(player, r, true); break;
    case kSetWindowExt: player.SetWindowExt(r.S(0), r.S(4)); break;
    case kSetWindowOrg: player.SetWindowOrg(r.S(0), r.S(4)); break;
    case kSetViewportExt: player.SetViewportExt(r.S(0), r.S(4)); break;
    case kSetViewportOrg: player.SetViewportOrg(r.S(0), r.S(4)); break;
    case kSetMapMode: player.SetMapMode(r.S(0)); break;
    case kSetBkMode: player.SetBackgroundMode(r.S(0)); break;
    case kSetPolyFillMode: player.SetFillMode(r.S(0)); break;
    case kSetTextColor: player.SetTextColour(MetafilePlayer::Colour(r.U(0))); break;
    case kSetBkColor: player.SetBackground(MetafilePlayer::Colour(r.U(0))); break;
    case kMoveTo: player.MoveTo(QPointF(r.S(0), r.S(4))); break;
    case kLineTo: player.LineTo(QPointF(r.S(0), r.S(4))); break;
    case kSaveDC: player.SaveDC(); break;
    case kRestoreDC: player.RestoreDC(r.S(0)); break;
    case kSelectObject:
        if (r.U(0) & kStockObject)
            player.SelectStock(r.U(0) & ~kStockObject);
        else
            player.SelectObject(r.U(0));
        break;
    case kDeleteObject: player.DeleteObject(r.U(0)); break;
    // Object handle at 0, then the style, width and colour words at the offsets each record type
    // uses.
    case kCreatePen: player.AddObject(r.U(0), MetafilePlayer::MakePen(r.U(4), r.S(8), MetafilePlayer::Colour(r.U(16)))); break;
    case kExtCreatePen: player.AddObject(r.U(0), MetafilePlayer::MakePen(r.U(20), r.S(24), MetafilePlayer::Colour(r.U(32)))); break;
    case kCreateBrush: player.AddObject(r.U(0), MetafilePlayer::MakeBrush(r.U(4), MetafilePlayer::Colour(r.U(8)), r.U(12))); break;
    case kExtCreateFont: {
        QFont font;
        // A negative height field is taken by magnitude, and the clamp keeps a zero or huge value
        // usable as a pixel size.
        font.setPixelSize(std::clamp(std::abs(r.S(4)), 1, 10000));
        // Weights of 600 and above become bold; every lower weight is normal.
        font.setWeight(r.S(20) >= 600 ? QFont::Bold : QFont::Normal);
        // Italic comes from the low byte of the word at 24 and underline from the next byte.
        font.setItalic(r.U(24) & 0xFF);
        font.setUnderline((r.U(24) >> 8) & 0xFF);
        player.AddObject(r.U(0), font);
        break;
    }
    case kExtTextOutW: {
        // bounds, graphics mode, x and y scale, then the text record
        const std::size_t text = 28;
        const std::uint32_t count = r.U(text + 8), offset = r.U(text + 12);
        // The offset counts from the record's start, 8 bytes before `data`.
        if (offset < 8 || offset - 8 > r.size || count > (r.size - (offset - 8)) / 2)
            break;
        QString s;
        for (std::uint32_t i = 0; i < count; ++i)
            s.append(QChar(char16_t(std::uint16_t(r.S16(offset - 8 + 2 * i)))));
        player.Text(QPointF(r.S(text), r.S(text + 4)), s);
        break;
    }
    case kEllipse: player.Ellipse(r.Rect(0)); break;
    case kRectangle: player.Rectangle(r.Rect(0)); break;
    case kRoundRect: player.RoundRect(r.Rect(0), QSizeF(r.S(16), r.S(20))); break;
    default: break;
    }
}

bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

} // namespace

// Checks the header, sizes a 24-bit picture from the header bounds at 96 dots per inch and draws
// every record onto a canvas. It then copies the canvas into pic. Errors come back through error
// and a false result.
bool PlayEMF(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    const std::uint32_t type = r.U32LE(), headerSize = r.U32LE();
    const std::int32_t left = r.S32LE(), top = r.S32LE(), right = r.S32LE(), bottom = r.S32LE();
    // The header must hold at least 88 bytes and end inside the file; records start right after
    // it.
    if (r.Overrun() || type != kHeader || headerSize < 88 || headerSize > in.size)
        return Fail(error, "not an enhanced metafile");
    // Bounds are inclusive device units of the reference device.
    const QRectF bounds(QPointF(left, top), QPointF(double(right) + 1, double(bottom) + 1));
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return Fail(error, "the metafile gives no picture size");
    const QSize pixels = MetafilePixels(bounds.width(), bounds.height(), 96);
    if (!Allocate(pic, pixels.width(), pixels.height(), 24, error))
        return false;
    QImage canvas = NewMetafileCanvas(pixels);
    {
        QPainter painter(&canvas);
        MetafilePlayer player(painter, bounds, QSizeF(pixels));
        // This cannot fail, because headerSize was checked against in.size.
        r.Seek(headerSize);
        while (r.Left() >= 8) {
            const std::uint32_t recordType = r.U32LE(), size = r.U32LE();
            // The size field includes the 8-byte type and size words and must be a multiple of 4.
            // A bad record or EOF ends playback but is not an error, so whatever was drawn so far
            // is still returned.
            if (size < 8 || size % 4 || size - 8 > r.Left() || recordType == kEof)
                break;
            Play(player, recordType, Record{r.Here(), size - 8});
            // Play reads through a view of the record, so the reader is advanced here, past
            // exactly the bytes the size field claimed.
            r.Skip(size - 8);
        }
    }
    CanvasToPicture(canvas, pic);
    return true;
}

} // namespace imagecodec
