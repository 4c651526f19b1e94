/*
 * Builds one scanned page from frames of raw scanner lines into a CFaceImage. BeginFrame checks a
 * frame's shape, Feed cuts the bytes into lines and converts each into a picture row, and EndFrame
 * closes the frame; TakePicture hands out the page once, after the last frame. A page of known
 * height is written straight into a picture made at its first frame. A page announced with -1
 * lines collects rows in blocks and copies them into a picture at the end. Red, green and blue
 * frames of a three-pass page fill the same 24-bit rows, and any failure frees the page and makes
 * later calls return false.
 */
#include "platform/scan/scanpagebuilder.h"

#include <algorithm>
#include <cstring>

namespace {
// Lines may carry a few unused bytes at their end; more than this is not a
// scanner's padding but a broken announcement.
constexpr std::uint64_t kMaxLinePadding = 65536;
// Rows per block of a page whose height comes only at its end.
constexpr int kRowsPerBlock = 64;

int Channels(int format)
{
    // Rgb carries three samples per pixel; grey and single-colour frames carry one.
    return format == ScanFrame::Rgb ? 3 : 1;
}

// Byte offset of a single-colour frame's channel in a blue-green-red pixel.
int ChannelOffset(int format)
{
    // Red goes to byte 2 and green to byte 1; blue, and any other format, goes to byte 0.
    switch (format) {
    case ScanFrame::Red: return 2;
    case ScanFrame::Green: return 1;
    default: return 0;
    }
}

int ChannelBit(int format)
{
    // Red gives 4, green 2 and blue 1, so m_channelsDone records which passes have arrived.
    return 1 << ChannelOffset(format);
}

// Bytes of a line's pixels. 1-bit colour comes as groups of three bytes:
// eight pixels of red, of green, then of blue.
std::uint64_t LineBytes(const ScanFrame& f)
{
    const std::uint64_t w = static_cast<std::uint64_t>(f.pixelsPerLine);
    // For example, 10 pixels of 1-bit colour need (10+7)/8 = 2 groups of 3 bytes, 6 bytes; 10
    // pixels of 16-bit grey need 10*1*2 = 20.
    if (f.depth == 1)
        return (w + 7) / 8 * Channels(f.format);
    return w * Channels(f.format) * static_cast<std::uint64_t>(f.depth / 8);
}

// Sample i of a line as 0..255: 16-bit samples (in the machine's byte order)
// keep their high byte; 1-bit samples are 255 when set.
int Sample(const std::uint8_t* line, int i, int depth)
{
    switch (depth) {
    case 8: return line[i];
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, line + 2 * static_cast<std::size_t>(i), 2);
        return v >> 8;
    }
    // Sample 0 is the top bit of byte 0; for i = 9 it reads bit 6 of byte 1.
    default: return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    }
}
}  // namespace

CScanPageBuilder::CScanPageBuilder(std::uint64_t maxPixels) : m_maxPixels(maxPixels) {}

bool CScanPageBuilder::Fail(std::string text)
{
    m_failed = true;
    m_error = std::move(text);
    m_picture.reset();
    m_grown.clear();
    m_grownRows = 0;
    // Swapping with an empty vector releases the line buffer's memory, which clear would keep.
    std::vector<std::uint8_t>().swap(m_line);
    return false;
}

bool CScanPageBuilder::CheckFrame(const ScanFrame& f)
{
    // Formats are accepted by value from Gray through Blue, so this relies on the formats in
    // between being the ones ConvertLine handles.
    if (f.format < ScanFrame::Gray || f.format > ScanFrame::Blue)
        return Fail("Unsupported scan frame format " + std::to_string(f.format));
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return Fail("Unsupported scan depth " + std::to_string(f.depth));
    // A line count of -1 means the height is known only when the frame ends.
    if (f.pixelsPerLine <= 0 || (f.lines <= 0 && f.lines != -1))
        return Fail("Invalid scan size " + std::to_string(f.pixelsPerLine) + " x " + std::to_string(f.lines));
    const std::uint64_t needed = LineBytes(f);
    // For example, 100 grey 8-bit pixels need 100 bytes, so 100 to 65636 bytes per line are
    // accepted.
    if (f.bytesPerLine <= 0 || static_cast<std::uint64_t>(f.bytesPerLine) < needed ||
        static_cast<std::uint64_t>(f.bytesPerLine) > needed + kMaxLinePadding)
        return Fail("Invalid scan line length " + std::to_string(f.bytesPerLine) + " for " +
                    std::to_string(f.pixelsPerLine) + " pixels");
    // An unknown height counts as one line here; Row checks the limit again as lines arrive.
    const std::uint64_t height = f.lines > 0 ? static_cast<std::uint64_t>(f.lines) : 1;
    if (static_cast<std::uint64_t>(f.pixelsPerLine) * height > m_maxPixels)
        return Fail("Picture too large: " + std::to_string(f.pixelsPerLine) + " x " + std::to_string(f.lines) +
                    " pixels");

    if (m_framesDone == 0)
        return true;
    // Later frames complete a three-pass colour page: each colour once, all
    // of one size.
    const bool single = f.format != ScanFrame::Gray && f.format != ScanFrame::Rgb;
    // A frame after the first is refused when the first was grey or Rgb, which leaves
    // m_channelsDone at 0, or when its colour has already come.
    if (!single || m_channelsDone == 0 || (m_channelsDone & ChannelBit(f.format)))
        return Fail("Unexpected scan frame sequence");
    // A later frame may announce -1 lines, or else must match the first frame's count.
    if (f.pixelsPerLine != m_width || (f.lines != -1 && f.lines != m_firstLines))
        return Fail("Scan frames of different sizes");
    return true;
}

bool CScanPageBuilder::BeginFrame(const ScanFrame& frame)
{
    if (m_failed)
        return false;
    // m_done after the last frame refuses further frames, so a builder serves one page.
    if (m_inFrame || m_done)
        return Fail("Unexpected scan frame sequence");
    if (!CheckFrame(frame))
        return false;
    m_frame = frame;
    m_inFrame = true;
    m_linesDone = 0;
    m_lineFill = 0;
    m_frameBytes = 0;
    // The buffer holds a full announced line, padding included; ConvertLine reads only the pixel
    // bytes.
    m_line.assign(static_cast<std::size_t>(frame.bytesPerLine), 0);
    // Only the first frame of a page sets up the picture.
    return m_framesDone > 0 || StartPicture();
}

bool CScanPageBuilder::StartPicture()
{
    m_width = m_frame.pixelsPerLine;
    m_height = m_frame.lines;
    m_firstLines = m_frame.lines;
    if (m_frame.format == ScanFrame::Gray)
        m_bpp = m_frame.depth == 1 ? 1 : 8;
    else
        m_bpp = 24;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits give (240+31)/32*4 = 32 bytes.
    m_rowBytes = ((static_cast<std::size_t>(m_width) * m_bpp + 31) / 32) * 4;
    // Only a known height lets the picture be created now; otherwise rows are grown and copied at
    // the end.
    m_direct = m_height > 0;
    return !m_direct || NewPicture();
}

bool CScanPageBuilder::NewPicture()
{
    m_picture = std::make_unique<CFaceImage>();
    if (!m_picture->Create(m_width, m_height, m_bpp))
        return Fail(m_picture->GetLastError());
    // Palette entry 0 is white and 1 is black.
    if (m_bpp == 1) {
        // Set bits are black.
        m_picture->SetPaletteColor(0, RGBQUAD{255, 255, 255, 0});
        m_picture->SetPaletteColor(1, RGBQUAD{0, 0, 0, 0});
    }
    return true;
}

std::uint8_t* CScanPageBuilder::Row(int line)
{
    if (m_direct)
        return line < m_height ? m_picture->GetBits(m_height - 1 - line) : nullptr;
    if (line < m_grownRows)
        return GrownRow(line);
    // A later frame of a grown page stops at the row count the first frame reached.
    if (m_framesDone > 0)
        return nullptr;  // a later frame is not longer than the first
    // Counts line+1 rows of m_width pixels against the limit before a row is added.
    if (static_cast<std::uint64_t>(line + 1) * static_cast<std::uint64_t>(m_width) > m_maxPixels) {
        Fail("Picture too large: more than " + std::to_string(line) + " lines of " + std::to_string(m_width) +
             " pixels");
        return nullptr;
    }
    // Blocks of rows, so growing never copies what came before.
    if (line % kRowsPerBlock == 0) {
        // A new block is allocated only at rows 0, 64, 128 and so on.
        try {
            m_grown.emplace_back(new std::uint8_t[kRowsPerBlock * m_rowBytes]);
        } catch (const std::bad_alloc&) {
            Fail("Not enough memory for the picture");
            return nullptr;
        }
    }
    ++m_grownRows;
    return GrownRow(line);
}

std::uint8_t* CScanPageBuilder::GrownRow(int line) const
{
    return m_grown[static_cast<std::size_t>(line / kRowsPerBlock)].get() +
           static_cast<std::size_t>(line % kRowsPerBlock) * m_rowBytes;
}

void CScanPageBuilder::ConvertLine(const std::uint8_t* src, std::uint8_t* row) const
{
    const int w = m_width;
    const int depth = m_frame.depth;
    switch (m_frame.format) {
    case ScanFrame::Gray:
        // 1-bit grey rows are copied as they are, and the unused bits of the last byte are
        // cleared: 10 pixels give 2 bytes, with 0xFF << 6 keeping the top 2 bits.
        if (depth == 1) {
            const int bytes = (w + 7) / 8;
            std::memcpy(row, src, static_cast<std::size_t>(bytes));
            if (w % 8)
                row[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - w % 8));
        } else if (depth == 8) {
            std::memcpy(row, src, static_cast<std::size_t>(w));
        } else {
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<std::uint8_t>(Sample(src, x, depth));
        }
        break;
    case ScanFrame::Rgb:
        // Source channel c lands at byte 2-c, so red goes to the third byte of the blue-green-red
        // pixel.
        if (depth == 1) {
            // Set bits are full intensity.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + 2 - c] = (src[3 * (x / 8) + c] >> (7 - x % 8)) & 1 ? 255 : 0;
        } else if (depth == 8) {
            // 8-bit RGB is reordered into blue, green, red.
            for (int x = 0; x < w; ++x) {
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
        } else {
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    row[3 * x + 2 - c] = static_cast<std::uint8_t>(Sample(src, 3 * x + c, depth));
        }
        break;
    default: {
        // One colour of a three-pass page. Single-band 1-bit frames mark
        // black with set bits, as grey frames do.
        const int offset = ChannelOffset(m_frame.format);
        for (int x = 0; x < w; ++x) {
            int v = Sample(src, x, depth);
            // Only this pixel's one colour byte is written, leaving the other passes' bytes as
            // they are.
            row[3 * x + offset] = static_cast<std::uint8_t>(depth == 1 ? 255 - v : v);
        }
        break;
    }
    }
}

bool CScanPageBuilder::Feed(const std::uint8_t* data, std::size_t size)
{
    if (m_failed)
        return false;
    if (!m_inFrame)
        return Fail("Scan data outside a frame");
    // Every byte fed is counted, including those of lines that get dropped; FitsFrame checks
    // against this total.
    m_frameBytes += size;
    const std::size_t bpl = m_line.size();
    while (size > 0) {
        const std::uint8_t* line = nullptr;
        // A whole line at the start of the input is converted in place; otherwise bytes gather in
        // m_line across calls.
        if (m_lineFill == 0 && size >= bpl) {
            line = data;
            data += bpl;
            size -= bpl;
        } else {
            const std::size_t n = std::min(size, bpl - m_lineFill);
            std::memcpy(m_line.data() + m_lineFill, data, n);
            m_lineFill += n;
            data += n;
            size -= n;
            // A partial line waits for the next Feed.
            if (m_lineFill < bpl)
                break;
            m_lineFill = 0;
            line = m_line.data();
        }
        // Lines beyond the announced height are dropped.
        if (std::uint8_t* row = Row(m_linesDone)) {
            ConvertLine(line, row);
            ++m_linesDone;
        } else if (m_failed) {
            return false;
        }
    }
    return true;
}

bool CScanPageBuilder::FitsFrame(std::size_t size) const
{
    if (!m_inFrame)
        return true;
    // The first frame passes 0 lines; later frames pass the first frame's count, or the height
    // counted at its end when it announced -1.
    const int pageLines = m_framesDone == 0 ? 0 : m_firstLines > 0 ? m_firstLines : m_height;
    const std::uint64_t announced = AnnouncedBytes(m_frame, pageLines);
    // A zero from AnnouncedBytes sets no limit; otherwise the frame's bytes so far plus size may
    // not exceed it.
    return announced == 0 || m_frameBytes + size <= announced;
}

bool CScanPageBuilder::EndFrame()
{
    if (m_failed)
        return false;
    if (!m_inFrame)
        return Fail("Unexpected scan frame sequence");
    m_inFrame = false;
    // Any partial line still in the buffer is discarded with it.
    std::vector<std::uint8_t>().swap(m_line);
    if (m_framesDone == 0) {
        if (m_linesDone == 0)
            return Fail("The scanner sent no picture");
        // A grown page takes its height from the lines received.
        if (!m_direct) {
            m_height = m_linesDone;
        } else if (m_linesDone < m_height) {
            // A page that ended early keeps its top part.
            auto cut = std::make_unique<CFaceImage>();
            // A known-height page that got fewer lines is cropped to them.
            if (!m_picture->Crop(0, 0, m_width, m_linesDone, cut.get()))
                return Fail(m_picture->GetLastError());
            m_picture = std::move(cut);
            m_height = m_linesDone;
        }
    }
    ++m_framesDone;
    if (m_frame.format != ScanFrame::Gray && m_frame.format != ScanFrame::Rgb)
        m_channelsDone |= ChannelBit(m_frame.format);
    if (!m_frame.lastFrame)
        return true;
    m_done = true;
    // Grown rows are copied bottom-up into a picture of the final height, and the blocks are
    // freed.
    if (!m_direct) {
        if (!NewPicture())
            return false;
        for (int line = 0; line < m_height; ++line)
            std::memcpy(m_picture->GetBits(m_height - 1 - line), GrownRow(line), m_rowBytes);
        m_grown.clear();
    }
    return true;
}

std::unique_ptr<CFaceImage> CScanPageBuilder::TakePicture()
{
    if (!m_done || m_failed)
        return nullptr;
    m_done = false;
    // m_failed makes every later call return false, so the picture is handed out only once.
    m_failed = true;  // taken once
    return std::move(m_picture);
}
