// CScanPageBuilder: turns the byte stream of a scanned page (one frame, or
// three single-colour frames) into a picture of the imaging kit.
//
// Grey frames give an 8-bit grey picture (1-bit frames a 1-bit black and
// white one), colour frames a 24-bit picture. 16-bit samples keep their high
// byte; the bytes that pad a line beyond its pixels are skipped. The stream
// may arrive in pieces of any size.
//
// Every announced size is checked before anything is allocated, and the
// picture never exceeds the pixel limit given at construction.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/scan/scanframe.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CScanPageBuilder {
public:
    explicit CScanPageBuilder(std::uint64_t maxPixels = CFaceImage::kMaxPixels);

    // Each returns false with GetError() once the stream cannot make a
    // picture; the builder then takes nothing more.
    bool BeginFrame(const ScanFrame& frame);
    bool Feed(const std::uint8_t* data, std::size_t size);
    // A frame that ends early keeps the lines that came.
    bool EndFrame();
    // Whether size more bytes stay within the lines the current frame
    // announced (a later frame of unknown length: the first frame's lines).
    // Bytes beyond are dropped by Feed; a caller may take them as a broken
    // stream.
    bool FitsFrame(std::size_t size) const;

    // The picture, once the last frame has ended; null otherwise.
    std::unique_ptr<CFaceImage> TakePicture();

    // Lines of the current frame received so far, and their announced count
    // (-1 when unknown).
    int LinesDone() const { return m_linesDone; }
    int LinesAnnounced() const { return m_frame.lines; }
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(std::string text);
    bool CheckFrame(const ScanFrame& frame);
    bool StartPicture();
    bool NewPicture();
    std::uint8_t* Row(int line);
    std::uint8_t* GrownRow(int line) const;
    void ConvertLine(const std::uint8_t* src, std::uint8_t* row) const;

    std::uint64_t m_maxPixels;
    ScanFrame m_frame;
    bool m_inFrame = false;
    bool m_done = false;
    bool m_failed = false;
    int m_framesDone = 0;
    int m_channelsDone = 0;  // bit mask of single-colour frames received
    std::string m_error;

    std::vector<std::uint8_t> m_line;  // one line as the scanner sends it
    std::size_t m_lineFill = 0;
    int m_linesDone = 0;
    std::uint64_t m_frameBytes = 0;  // received in the current frame, kept or not

    // With a known height the lines go straight into the kit's rows;
    // otherwise they grow here, top first, and are copied in at the end.
    bool m_direct = false;
    std::unique_ptr<CFaceImage> m_picture;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_grown;
    int m_grownRows = 0;
    int m_width = 0;
    int m_height = 0;      // lines of the picture; -1 while unknown
    int m_firstLines = 0;  // as the first frame announced them
    int m_bpp = 0;
    std::size_t m_rowBytes = 0;
};
