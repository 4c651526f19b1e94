// Windows metafiles (with or without the placeable header), and the entry
// point for both metafile kinds.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/metafile.h"
#include "platform/image/codecs/metafileplayer.h"
#include "platform/image/codecs/rawcodec.h"

#include <cmath>
#include <cstring>

namespace imagecodec {
namespace {

// First 32-bit little-endian value of a placeable header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

enum : unsigned {
    kEof = 0x0000, kSetBkColor = 0x0201, kSetBkMode = 0x0102, kSetPolyFillMode = 0x0106, kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kSaveDC = 0x001E, kRestoreDC = 0x0127,
    kSelectObject = 0x012D, kDeleteObject = 0x01F0, kCreatePen = 0x02FA, kCreateBrush = 0x02FC,
    kCreateFont = 0x02FB, kCreatePalette = 0x00F7, kCreatePatternBrush = 0x01F9, kDibCreatePatternBrush = 0x0142,
    kCreateRegion = 0x06FF, kMoveTo = 0x0214, kLineTo = 0x0213, kRectangle = 0x041B, kEllipse = 0x0418,
    kRoundRect = 0x061C, kPolygon = 0x0324, kPolyline = 0x0325, kPolyPolygon = 0x0538, kTextOut = 0x0521,
    kExtTextOut = 0x0A32,
};

bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

// Parameters of one record: 16-bit words, zero past the record's end.
struct Params {
    ByteReader r;
    // A little-endian word, or 0 when the word reaches past the record: with 5 bytes, word 2 needs
    // bytes 4 and 5 and reads as 0.
    std::uint16_t U(std::size_t word)
    {
        const std::uint8_t* d = r.Data();
        return 2 * word + 2 <= r.Size() ? std::uint16_t(d[2 * word] | (d[2 * word + 1] << 8)) : 0;
    }
    std::int16_t S(std::size_t word) { return std::int16_t(U(word)); }
    // Low word first.
    std::uint32_t U32(std::size_t word) { return U(word) | (std::uint32_t(U(word + 1)) << 16); }
    // A trailing odd byte is not counted.
    std::size_t Words() const { return r.Size() / 2; }
};

QPolygonF Points(Params& p, std::size_t first, std::size_t count)
{
    QPolygonF poly;
    // The count is cut to the whole points after first: with 7 words, first 1 and count 10, only
    // (7-1)/2 = 3 points are read.
    count = std::min(count, (p.Words() - std::min(p.Words(), first)) / 2);
    poly.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        poly.append(QPointF(p.S(first + 2 * i), p.S(first + 2 * i + 1)));
    return poly;
}

QString Latin1(Params& p, std::size_t firstWord, std::size_t length)
{
    const std::size_t at = 2 * firstWord;
    if (at > p.r.Size())
        return {};
    // Text is cut at the record's end.
    length = std::min(length, p.r.Size() - at);
    return QString::fromLatin1(reinterpret_cast<const char*>(p.r.Data() + at), qsizetype(length));
}

QRectF Box(Params& p, std::size_t first) // bottom, right, top, left
{
    // The record stores bottom, right, top, left, so the rectangle runs from (left, top) to
    // (right, bottom).
    return QRectF(QPointF(p.S(first + 3), p.S(first + 2)), QPointF(p.S(first + 1), p.S(first)));
}

void Play(MetafilePlayer& player, unsigned function, Params& p)
{
    switch (function) {
    case kSetBkColor: player.SetBackground(MetafilePlayer::Colour(p.U32(0))); break;
    case kSetBkMode: player.SetBackgroundMode(p.U(0)); break;
    case kSetPolyFillMode: player.SetFillMode(p.U(0)); break;
    case kSetTextColor: player.SetTextColour(MetafilePlayer::Colour(p.U32(0))); break;
    // The record stores y before x.
    case kSetWindowOrg: player.SetWindowOrg(p.S(1), p.S(0)); break;
    case kSetWindowExt: player.SetWindowExt(p.S(1), p.S(0)); break;
    case kSaveDC: player.SaveDC(); break;
    case kRestoreDC: player.RestoreDC(p.S(0)); break;
    case kSelectObject: player.SelectObject(p.U(0)); break;
    case kDeleteObject: player.DeleteObject(p.U(0)); break;
    // Style in word 0, width in word 1, colour in words 3 and 4.
    case kCreatePen: player.AddObject({}, MetafilePlayer::MakePen(p.U(0), p.S(1), MetafilePlayer::Colour(p.U32(3)))); break;
    case kCreateBrush: player.AddObject({}, MetafilePlayer::MakeBrush(p.U(0), MetafilePlayer::Colour(p.U32(1)), p.U(3))); break;
    case kCreateFont: {
        QFont font;
        // The height's sign is dropped and the result clamped to 1..10000 pixels.
        font.setPixelSize(std::clamp(std::abs(int(p.S(0))), 1, 10000));
        // Weights of 600 and up are drawn bold.
        font.setWeight(p.U(4) >= 600 ? QFont::Bold : QFont::Normal);
        // Word 5 holds the italic flag in its low byte and the underline flag in its high byte.
        font.setItalic(p.U(5) & 0xFF);
        font.setUnderline(p.U(5) >> 8);
        player.AddObject({}, font);
        break;
    }
    case kCreatePalette:
    case kCreatePatternBrush:
    case kDibCreatePatternBrush:
    case kCreateRegion:
        // These take an object slot too; later indices count on it.
        player.AddObject({}, function == kCreatePalette || function == kCreateRegion
                                 ? std::variant<std::monostate, QPen, QBrush, QFont>{}
                                 : MetafilePlayer::MakeBrush(3, {}, 0));
        break;
    case kMoveTo: player.MoveTo(QPointF(p.S(1), p.S(0))); break;
    case kLineTo: player.LineTo(QPointF(p.S(1), p.S(0))); break;
    case kRectangle: player.Rectangle(Box(p, 0)); break;
    case kEllipse: player.Ellipse(Box(p, 0)); break;
    // Corner height and width in words 0 and 1, box from word 2.
    case kRoundRect: player.RoundRect(Box(p, 2), QSizeF(p.S(1), p.S(0))); break;
    case kPolygon: player.Polygon(Points(p, 1, p.U(0))); break;
    case kPolyline: player.Polyline(Points(p, 1, p.U(0))); break;
    case kPolyPolygon: {
        // Word 0 counts the polygons, the next n words give their point counts, and the points
        // follow. With counts 3 and 4, the polygons start at words 3 and 3 + 6 = 9.
        const std::size_t n = std::min<std::size_t>(p.U(0), p.Words());
        std::vector<QPolygonF> polys;
        std::size_t at = 1 + n;
        // Stops once the next polygon would start past the record, even if n is larger.
        for (std::size_t i = 0; i < n && at < p.Words(); ++i) {
            const std::size_t count = p.U(1 + i);
            polys.push_back(Points(p, at, count));
            at += 2 * count;
        }
        player.PolyPolygon(polys);
        break;
    }
    case kTextOut: {
        // The string's bytes are padded to whole words, and the position follows as y then x:
        // length 5 puts y at word 4 and x at word 5.
        const std::size_t length = p.U(0), words = (length + 1) / 2;
        player.Text(QPointF(p.S(2 + words), p.S(1 + words)), Latin1(p, 1, length));
        break;
    }
    case kExtTextOut: {
        const std::size_t length = p.U(2), options = p.U(3);
        const std::size_t text = (options & 0x6) ? 8 : 4; // a clipping rectangle precedes the text
        player.Text(QPointF(p.S(1), p.S(0)), Latin1(p, text, length));
        break;
    }
    default: break; // records that change nothing we draw
    }
}

} // namespace

QSize MetafilePixels(double width, double height, double unitsPerInch)
{
    // Converts to pixels at 96 per inch and shrinks both sides alike so the longer fits
    // kMaxMetafileSide. 14400 x 7200 twips at 1440 per inch gives 960 x 480; neither side drops
    // below 1.
    double w = std::abs(width) * 96.0 / unitsPerInch, h = std::abs(height) * 96.0 / unitsPerInch;
    const double largest = std::max(w, h);
    if (largest > kMaxMetafileSide) {
        w = w * kMaxMetafileSide / largest;
        h = h * kMaxMetafileSide / largest;
    }
    return QSize(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
}

QImage NewMetafileCanvas(QSize pixels)
{
    QImage canvas(pixels, QImage::Format_RGB32);
    // White, because metafiles draw only what their records paint.
    canvas.fill(Qt::white);
    return canvas;
}

void CanvasToPicture(const QImage& canvas, RawPicture& pic)
{
    // The canvas runs top-down and the picture bottom-up, so canvas row 0 lands in picture row
    // height-1.
    for (int fy = 0; fy < pic.height; ++fy) {
        const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(fy));
        for (int x = 0; x < pic.width; ++x)
            pic.SetColor(x, pic.height - 1 - fy, {std::uint8_t(qBlue(src[x])), std::uint8_t(qGreen(src[x])),
                                                  std::uint8_t(qRed(src[x])), 0});
    }
}

bool PlayWMF(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    QRectF frame;
    double unitsPerInch = 1440; // twips, the usual unit without a placeable header
    // Placeable header: key, a skipped word, the bounding box, units per inch and 6 further bytes,
    // 22 bytes in all.
    if (r.U32LE() == kPlaceableKey) {
        r.U16LE();
        const std::int16_t left = r.S16LE(), top = r.S16LE(), right = r.S16LE(), bottom = r.S16LE();
        const unsigned inch = r.U16LE();
        r.Skip(6);
        // Normalized so swapped corners still give a positive size.
        frame = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        // Zero units per inch keeps the twips default.
        if (inch)
            unitsPerInch = inch;
    } else {
        // No placeable header: the standard header starts at byte 0.
        r.Seek(0);
    }
    const std::size_t start = r.Pos();
    const unsigned type = r.U16LE(), headerWords = r.U16LE();
    // The header must be 9 words long; the records follow it.
    r.Seek(start + 2 * headerWords);
    // Overrun also catches a seek past the data.
    if (r.Overrun() || (type != 1 && type != 2) || headerWords != 9)
        return Fail(error, "not a Windows metafile");
    const std::size_t records = r.Pos();

    // Without a placeable header the first window extent gives the size.
    if (frame.isEmpty()) {
        // Each record begins with its size in words (header included) and a function word, so 6
        // bytes are needed to read one.
        while (r.Left() >= 6) {
            const std::uint32_t words = r.U32LE();
            const unsigned function = r.U16LE();
            // The parameter words (size - 3) must fit in what is left; the end record stops the
            // scan.
            if (words < 3 || words > r.Left() / 2 + 3 || function == kEof)
                break;
            if (function == kSetWindowExt || function == kSetWindowOrg) {
                const std::int16_t y = r.S16LE(), x = r.S16LE();
                // The scan runs to the end record, so a later origin or extent replaces an earlier
                // one.
                if (function == kSetWindowOrg)
                    frame.moveTo(x, y);
                else
                    frame.setSize(QSizeF(x, y));
                r.Skip(2 * (words - 5));
            } else {
                r.Skip(2 * (words - 3));
            }
        }
        // A negative extent still gives a positive size here.
        frame = frame.normalized();
        if (frame.isEmpty())
            return Fail(error, "the metafile gives no picture size");
        unitsPerInch = 96; // window units are taken as screen pixels
    }
    const QSize pixels = MetafilePixels(frame.width(), frame.height(), unitsPerInch);
    if (!Allocate(pic, pixels.width(), pixels.height(), 24, error))
        return false;
    QImage canvas = NewMetafileCanvas(pixels);
    {
        QPainter painter(&canvas);
        MetafilePlayer player(painter, QRectF(QPointF(0, 0), QSizeF(pixels)), QSizeF(pixels));
        // Logical window = the frame until the file sets its own.
        player.SetMapMode(8);
        player.SetViewportExt(pixels.width(), pixels.height());
        player.SetWindowOrg(frame.left(), frame.top());
        player.SetWindowExt(frame.width(), frame.height());
        r.Seek(records);
        while (r.Left() >= 6) {
            const std::uint32_t words = r.U32LE();
            const unsigned function = r.U16LE();
            // The size - 3 parameter words must fit in the bytes left. The earlier size < 3 test
            // keeps the subtraction from wrapping.
            if (words < 3 || words - 3 > r.Left() / 2 || function == kEof)
                break;
            // Bounding the reader to this record makes Params return 0 for words past its end.
            Params params{ByteReader(r.Here(), 2 * std::size_t(words - 3))};
            Play(player, function, params);
            // Steps over the whole parameter block whatever Play read.
            r.Skip(2 * std::size_t(words - 3));
        }
    }
    CanvasToPicture(canvas, pic);
    return true;
}

bool DecodeWMF(Buffer in, RawPicture& pic, std::string& error)
{
    // " EMF" at byte 40 marks an enhanced metafile, which is handed to PlayEMF.
    if (in.size >= 44 && std::memcmp(in.data + 40, " EMF", 4) == 0)
        return PlayEMF(in, pic, error);
    return PlayWMF(in, pic, error);
}

namespace {

bool SniffWMF(const std::uint8_t* h, std::size_t n)
{
    ByteReader r(h, n);
    // A placeable key alone is taken as a metafile.
    if (r.U32LE() == kPlaceableKey)
        return true;
    r.Seek(0);
    const unsigned type = r.U16LE(), headerWords = r.U16LE(), version = r.U16LE();
    // A standard header of type 1 or 2, 9 header words and version 0x300 or 0x100.
    if (!r.Overrun() && (type == 1 || type == 2) && headerWords == 9 && (version == 0x300 || version == 0x100))
        return true;
    // An enhanced metafile: first 32-bit value 1 and the signature at byte 40.
    return n >= 44 && h[0] == 1 && !h[1] && !h[2] && !h[3] && std::memcmp(h + 40, " EMF", 4) == 0;
}
bool DecodeWMFFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodeWMF); }

} // namespace

} // namespace imagecodec

// Decodes only; neither kind of metafile is written.
extern const ImageCodec kWmfCodec = {FORMAT_WMF, "WMF", imagecodec::SniffWMF, imagecodec::DecodeWMFFile, nullptr,
                                     nullptr};
