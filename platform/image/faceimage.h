// CFaceImage: the picture of the imaging kit, shared by the program and both
// modules. A bitmap of 1, 4, 8 or 24 bits per pixel with a palette for the
// first three, an optional 8-bit alpha channel, a selection mask, and the
// state long operations share with worker threads (progress, cancel).
//
// Coordinates: pixel access (GetPixelColor, SetPixelColor, GetPixelIndex,
// alpha, selection) counts rows from the BOTTOM: y = 0 is the lowest row.
// Rectangles given to Crop count rows from the TOP, right and bottom exclusive.
//
// Every operation checks its arguments first and returns false with a
// last-error text when it refuses; long loops advance the progress value
// (0..100) and stop with "Operation cancelled" once the cancel value is set.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/colour.h"
#include "platform/base/geometry.h"
#include "platform/base/logfont.h"
#include "platform/image/imagefile.h"
#include "platform/image/formatids.h"
#include "platform/image/hugepages.h"
#include "platform/image/pixelcap.h"

// Pixel memory from calloc: large blocks come zeroed from the system without
// being written, so a decoder's first write is the only touch of each page.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        AdviseHugePages(p, n * sizeof(T));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // Value-initialisation leaves calloc's zeros alone.
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

class ChannelSource;

class CFaceImage {
public:
    // Largest picture any operation or decoder makes (pixelcap.h).
    static constexpr std::uint64_t kMaxPixels = kImageMaxPixels;
    static constexpr int kDefaultJpegQuality = 90;

    // --- construction -----------------------------------------------------
    explicit CFaceImage(int imageType = FORMAT_UNKNOWN);
    // Loads the file; check IsValid() and GetLastError().
    CFaceImage(const char* filename, int imageType);
    // A full copy: pixels, palette, selection, alpha and the information
    // (type, DPI, JPEG quality, codec options, transparency, frames). The
    // progress and cancel values of the copy start at 0.
    CFaceImage(const CFaceImage& src);
    // A copy with a choice: without pixels the copy has the same size, depth
    // and palette with every pixel byte 0.
    CFaceImage(const CFaceImage& src, bool copyPixels, bool copySelection, bool copyAlpha);
    CFaceImage& operator=(const CFaceImage& src);
    CFaceImage(CFaceImage&& src) noexcept;
    CFaceImage& operator=(CFaceImage&& src) noexcept;
    virtual ~CFaceImage();

    // A new picture of that size and depth (1, 4, 8 or 24; 32 makes 24 bits
    // with an alpha channel), pixels 0, a grey palette below 24 bits. Drops
    // the old picture, keeps the information (quality, DPI, options).
    bool Create(int width, int height, int bpp, int imageType = FORMAT_UNKNOWN);
    // From rows of pixels: 1/4/8 bpp indices (grey palette), 24 bpp
    // blue-green-red, 32 bpp blue-green-red-alpha (alpha becomes the alpha
    // channel). Without flipImage the first array row becomes kit row 0 (the
    // bottom row); with it, the top row.
    bool CreateFromArray(const std::uint8_t* array, int width, int height, int bpp, int bytesPerLine,
                         bool flipImage);
    // Sets every byte of the pixel data to value (palette pictures: index).
    void Clear(std::uint8_t value = 0);
    // Back to an empty, invalid picture; the information stays.
    bool Destroy();
    // Copies src into this picture (flags as in the constructor).
    bool Copy(const CFaceImage& src, bool copyPixels = true, bool copySelection = true, bool copyAlpha = true);
    // Exchanges the two pictures with all their data.
    void Swap(CFaceImage& other) noexcept;

    // --- information ------------------------------------------------------
    bool IsValid() const { return !m_bits.empty(); }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBpp() const { return m_bpp; }
    // Palette size: 2^bpp below 24 bits, else 0.
    int GetNumColors() const { return m_bpp <= 8 && IsValid() ? 1 << m_bpp : 0; }
    // Bytes of one pixel row, padded to a multiple of 4.
    int GetEffWidth() const { return m_effWidth; }
    // Row y (from the bottom) of the pixel data; nullptr outside.
    std::uint8_t* GetBits(int row = 0);
    const std::uint8_t* GetBits(int row = 0) const;
    // The format of the last load (or the type given to Create).
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    long GetXDPI() const { return m_xDpi; }
    long GetYDPI() const { return m_yDpi; }
    void SetXDPI(long dpi) { m_xDpi = dpi > 0 ? dpi : 96; }
    void SetYDPI(long dpi) { m_yDpi = dpi > 0 ? dpi : 96; }
    // JPEG quality 1..100 for the next JPEG write (0 counts as 1, above 100 as 100).
    std::uint8_t GetJpegQuality() const { return m_jpegQuality; }
    void SetJpegQuality(int quality);
    // Per-format writer option (TIFF: compression code, 0 auto; GIF: 0 LZW;
    // JPEG: flags 8 optimise, 16 progressive; PNG: 1 interlaced). Type 0 is
    // the type of the picture.
    std::uint32_t GetCodecOption(int type = FORMAT_UNKNOWN) const;
    bool SetCodecOption(std::uint32_t option, int type = FORMAT_UNKNOWN);

    // --- frames of multi-frame files (GIF, TIFF, ICO) ----------------------
    // Frames in the file last loaded; the frame that the next load decodes.
    int GetNumFrames() const { return m_numFrames; }
    void SetNumFrames(int count) { m_numFrames = count > 0 ? count : 0; }
    int GetFrame() const { return m_frame; }
    void SetFrame(int frame) { m_frame = frame > 0 ? frame : 0; }
    // Delay of this frame in an animation, in 1/100 s.
    int GetFrameDelay() const { return m_frameDelay; }
    void SetFrameDelay(int delay) { m_frameDelay = delay > 0 ? delay : 0; }
    // GIF disposal method of this frame (0..3).
    int GetDisposalMethod() const { return m_disposal; }
    void SetDisposalMethod(int method) { m_disposal = method & 7; }

    // --- pixels -----------------------------------------------------------
    bool IsInside(long x, long y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // Colour of (x, y), rows from the bottom; palette pictures resolve the
    // index. The reserved byte carries the alpha value when getAlpha is set
    // and the picture has alpha (channel or alpha palette), else 0.
    // Outside the picture: all zero.
    RGBQUAD GetPixelColor(long x, long y, bool getAlpha = true) const;
    // Sets (x, y); palette pictures take the nearest palette entry. With
    // setAlpha the reserved byte goes to the alpha channel, if there is one.
    void SetPixelColor(long x, long y, RGBQUAD colour, bool setAlpha = false);
    void SetPixelColor(long x, long y, COLORREF colour);
    // Palette index of (x, y) in 1/4/8-bit pictures; 0 otherwise and outside.
    std::uint8_t GetPixelIndex(long x, long y) const;
    void SetPixelIndex(long x, long y, std::uint8_t index);

    // --- palette ----------------------------------------------------------
    RGBQUAD GetPaletteColor(std::uint8_t index) const;
    bool SetPaletteColor(std::uint8_t index, RGBQUAD colour);
    // Sets up to GetNumColors() entries.
    bool SetPalette(const RGBQUAD* palette, int count);
    const RGBQUAD* GetPalette() const { return m_palette.empty() ? nullptr : m_palette.data(); }
    // Entry i = (i, i, i) spread over 0..255 for the picture's depth.
    void SetGrayPalette();
    // Index of the palette entry nearest to colour (squared RGB distance).
    std::uint8_t GetNearestIndex(RGBQUAD colour) const;
    // True for a palette picture whose entries are all grey (r = g = b).
    bool IsGrayScale() const;

    // --- transparency -----------------------------------------------------
    // Transparent palette index, -1 for none. A palette picture refuses an
    // index past its palette (it becomes -1); others keep 0..255.
    long GetTransIndex() const { return m_transIndex; }
    void SetTransIndex(long index);
    RGBQUAD GetTransColor() const { return m_transColour; }
    void SetTransColor(RGBQUAD colour) { m_transColour = colour; }

    // --- colour and depth -------------------------------------------------
    // An 8-bit grey picture with grey = 0.299 R + 0.587 G + 0.114 B rounded
    // to the nearest integer (entry i of the new palette is grey i).
    bool GrayScale();
    // Raises the depth to 4, 8 or 24 bits without changing a colour.
    bool IncreaseBpp(int bpp);
    // Lowers the depth to 1, 4 or 8 bits: with palette (its first colours
    // entries, all when 0) each pixel takes the nearest entry; without one a
    // standard palette is used (grey pictures: a grey ramp; colour: black and
    // white, the 16 VGA colours, or a 6x7x6 cube with 4 extra greys at 8
    // bits). errorDiffusion spreads the error Floyd-Steinberg fashion.
    bool DecreaseBpp(int bpp, bool errorDiffusion, const RGBQUAD* palette = nullptr, int colours = 0);
    // Counts of each value 0..255 of red, green, blue and grey (any pointer
    // may be null; arrays of 256). Colour space 0 is RGB. Returns the
    // largest count of the arrays asked for, 0 on failure.
    long Histogram(long* red, long* green = nullptr, long* blue = nullptr, long* gray = nullptr,
                   long colourSpace = 0);
    // v' = (v - 128) * (100 + contrast) / 100 + 128 + brightness, clamped to
    // 0..255, on every channel (the palette of palette pictures). Brightness
    // and contrast must each lie in -10^6..10^6.
    bool Light(long brightness, long contrast = 0);

    // --- per-pixel colour operations ---------------------------------------
    // Palette pictures apply these to their palette (indices, depth and
    // alpha stay); 24-bit pictures to every pixel. Alpha and selection stay.
    // Each channel v becomes 255 - v.
    bool Negative();
    // Each channel v becomes round(255 * (v / 255)^(1 / gamma)); gamma above 1
    // brightens. Refuses gamma outside [1e-6, 100] and NaN.
    bool Gamma(float gamma);
    // Adds r, g and b to the channels, saturating at 0 and 255. Each shift
    // must lie in -255..255.
    bool ShiftRGB(long r, long g, long b);
    // Each colour (h, s, l) in the kit's HSL becomes blend * HSLtoRGB(hue,
    // sat, l) + (1 - blend) * itself, rounded. Refuses blend outside [0, 1].
    bool Colorize(std::uint8_t hue, std::uint8_t sat, float blend = 1.0f);
    // A palette picture's palette becomes a rainbow: entry i of n, at level
    // v = 255 * i / (n - 1), gets the kit's HSL (170 * (255 - v) / 255 *
    // correction mod 256, 255, 128), so dark entries of a grey palette turn
    // blue and bright ones red. Needs a palette picture; |correction| <= 1e6.
    bool HuePalette(float correction = 1.0f);
    // A 1-bit picture (palette black, white): pixels whose grey value is
    // above level become white, the others black. Alpha and selection stay.
    bool Threshold(std::uint8_t level);
    // Mean grey value of the pixels (0 without a picture).
    float Mean();
    // A 1-bit black and white picture by the method: 0 Floyd-Steinberg,
    // 1 ordered (8x8 Bayer), 2 Burkes, 3 Stucki, 4 Jarvis-Judice-Ninke,
    // 5 Sierra, 6 Stevenson-Arce, 7 Bayer 4x4. Error diffusion runs on the
    // grey values, row by row from the top, left to right.
    bool Dither(long method = 0);
    // White balance on the brightest 5 % of the pixels (by luminance index
    // (299 R + 587 G + 114 B) / 1000): with avg the mean index of the shortest
    // run of bins from 255 down holding 5 % of the pixels, every channel is
    // multiplied by the single-precision gain 255 / avg, cut toward zero and
    // capped at 255. False, unchanged, below 2000 pixels or when avg is 0.
    bool LightCompensation();
    // The picture as a packed device-independent bitmap: 40-byte header,
    // 2^bpp palette entries (reserved bytes as stored) below 24 bits, then
    // the rows bottom first, padded to 4 bytes, at the picture's own depth
    // (24 bits also when there is an alpha channel). Empty on failure.
    std::vector<std::uint8_t> GetDIB();

    // --- histogram operations ----------------------------------------------
    // Linear stretch to 0..255. Method 0: one map for all channels from the
    // darkest and brightest grey value; 1: each channel from its own range;
    // 2: as 0 but ignoring the darkest and brightest 0.5 % of the pixels.
    bool HistogramStretch(long method = 0);
    // Equalises the grey histogram: the map of the grey cumulative counts,
    // (cdf(v) - cdf(min)) * 255 / (N - cdf(min)) rounded, applied to each channel.
    bool HistogramEqualize();
    // Equalises each channel by its own histogram (removes colour casts).
    bool HistogramNormalize();
    // v becomes round(255 * ln(1 + v) / ln(1 + m)), m the largest channel value.
    bool HistogramLog();
    // v becomes round(255 * sqrt(v / m)), m the largest channel value.
    bool HistogramRoot();

    // --- colour spaces ----------------------------------------------------
    // Conversions between RGB and the kit's 8-bit colour spaces. A colour in
    // another space travels in an RGBQUAD with its first, second and third
    // component in rgbRed, rgbGreen and rgbBlue; rgbReserved passes unchanged.
    // HSL: hue in 256ths of a turn (0 red, 85 green, 171 blue), saturation
    //   and lightness 0..255.
    // YUV: full-range BT.601 (Y, U = Cb, V = Cr), chroma centred on 128.
    // YIQ: NTSC Y, I and Q, I and Q scaled by 127 / their largest size and
    //   centred on 128.
    // XYZ: CIE XYZ of sRGB (D65), each component divided by white's and
    //   stored with the sRGB transfer curve, so a grey keeps its value.
    static RGBQUAD RGBtoHSL(RGBQUAD colour);
    static RGBQUAD HSLtoRGB(RGBQUAD colour);
    static RGBQUAD RGBtoYUV(RGBQUAD colour);
    static RGBQUAD YUVtoRGB(RGBQUAD colour);
    static RGBQUAD RGBtoYIQ(RGBQUAD colour);
    static RGBQUAD YIQtoRGB(RGBQUAD colour);
    static RGBQUAD RGBtoXYZ(RGBQUAD colour);
    static RGBQUAD XYZtoRGB(RGBQUAD colour);
    // CMYK with black K = 255 - max(R, G, B) and C = (255 - R - K) * 255 /
    // (255 - K) rounded (M, Y alike): rgbRed C, rgbGreen M, rgbBlue Y, rgbReserved K.
    static RGBQUAD RGBtoCMYK(RGBQUAD colour);
    // One 8-bit grey picture per component (identity grey palette); any
    // output may be null. This picture stays as it is.
    bool SplitRGB(CFaceImage* r, CFaceImage* g, CFaceImage* b);
    bool SplitHSL(CFaceImage* h, CFaceImage* s, CFaceImage* l);
    bool SplitYUV(CFaceImage* y, CFaceImage* u, CFaceImage* v);
    bool SplitYIQ(CFaceImage* y, CFaceImage* i, CFaceImage* q);
    bool SplitXYZ(CFaceImage* x, CFaceImage* y, CFaceImage* z);
    bool SplitCMYK(CFaceImage* c, CFaceImage* m, CFaceImage* y, CFaceImage* k);
    // This picture becomes the 24-bit picture whose components in the colour
    // space (0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ) are the grey values of c1, c2
    // and c3, with alpha from the grey values of alpha when it is given.
    // All pictures must have the same size.
    bool Combine(const CFaceImage* c1, const CFaceImage* c2, const CFaceImage* c3, const CFaceImage* alpha,
                 long colourSpace = 0);
    // Edge-preserving smoothing of the components of the colour space (as
    // Combine): each iteration moves every component toward its four
    // neighbours by radius * sum of g(d) * d, g(d) = 1 / (1 + (d / 16)^2),
    // borders repeating their edge pixels. radius in (0, 0.25], iterations
    // 1..50. The result is 24 bits (8-bit grey pictures stay grey, with RGB).
    bool Repair(float radius = 0.25f, long iterations = 2, long colourSpace = 0);

    // --- mixing -----------------------------------------------------------
    enum ImageOpType {
        OpAdd = 0, OpAnd = 1, OpXor = 2, OpOr = 3, OpMask = 4, OpSrcCopy = 5,
        OpDstCopy = 6, OpSub = 7, OpSrcBlend = 8, OpScreen = 9
    };
    // Mixes src into this picture with src's pixel (x, y) over this picture's
    // pixel (x + xOffset, y + yOffset), rows from the bottom; only the
    // overlap changes. Per channel, d this picture, s the source: Add
    // min(255, d + s), And d & s, Xor d ^ s, Or d | s, Mask d where s is not
    // black and 0 where it is, SrcCopy s, DstCopy d, Sub max(0, d - s),
    // SrcBlend (s * a + d * (255 - a)) / 255 rounded with a the source's alpha
    // (255 without), Screen 255 - (255 - d) * (255 - s) / 255 rounded.
    // mixAlpha: this picture's alpha (made opaque when missing) is mixed alike
    // with the source's (255 without); SrcBlend gives a + d * (255 - a) / 255.
    // A palette picture becomes 24 bits.
    bool Mix(const CFaceImage& src, long op, long xOffset = 0, long yOffset = 0, bool mixAlpha = false);

    // --- Fourier transform ------------------------------------------------
    // 2-D discrete Fourier transform of the complex picture re + i * im (grey
    // values; either may be null or empty and counts as 0, not both). The
    // results go to dstRe and dstIm, or back into srcRe and srcIm when those
    // are null; all are 8-bit grey of the transform's size.
    // direction 1: F(u, v) = 1/N sum f(x, y) e^(-2 pi i (ux/w + vy/h)), shown
    //   with the zero frequency at (w/2, h/2). Spectrum values are stored on
    //   a log scale with S = 255 * sqrt(2): real and imaginary parts as
    //   128 + sign(v) * round(127 * ln(1 + |v|) / ln(1 + S)); with magnitude
    //   set, |F| as round(255 * ln(1 + |F|) / ln(1 + S)) and the phase as
    //   round((arg F + pi) * 255 / (2 pi)).
    // direction -1: the inputs are spectra in that encoding (centred); the
    //   outputs are spatial: real and imaginary parts (or |f| and the phase
    //   as above) rounded and clamped to 0..255.
    // force: both sides are first padded with zeros to the next power of two.
    bool FFT2(CFaceImage* srcRe, CFaceImage* srcIm, CFaceImage* dstRe, CFaceImage* dstIm, long direction = 1,
              bool force = true, bool magnitude = true);

    // --- text -------------------------------------------------------------
    // The text tool's settings.
    struct tagTextInfo {
        char text[4096] = {};  // UTF-8, at most 4095 bytes; lines end with "\n" or "\r\n"
        LOGFONT lfont;
        COLORREF fcolor = 0;     // text colour
        long align = 1;          // 0 left, 2 right, any other value centred
        std::uint8_t opaque = 0;  // draw the background box
        COLORREF bcolor = 0;     // background colour
        // Background transparency 0..1 (0 solid); the dialog calls it 透明度.
        float b_opacity = 0.0f;
        std::uint8_t b_outline = 0;  // width of the box's border in the text colour, 0 none
        std::uint8_t b_round = 0;    // corner radius in percent of the box height (0..50)
    };
    // The kit's defaults: "text", Arial 36 px, light yellow on dark green, centred.
    void InitTextInfo(tagTextInfo* info);
    // Draws the text with its top edge at row y (rows from the TOP) and, by
    // the alignment, its left edge, centre or right edge at column x. With
    // the background on, a box of the text's size plus a quarter line on each
    // side is filled first. With setAlpha, the alpha channel (if any) becomes
    // opaque under what is drawn. Palette pictures become 24 bits. Needs a
    // QGuiApplication (the fonts); refuses b_opacity outside 0..1.
    bool DrawStringEx(long x, long y, const tagTextInfo* info, bool setAlpha = false);

    // --- geometry ---------------------------------------------------------
    // The part inside rect (rows from the top, right and bottom exclusive),
    // clipped to the picture: right - left wide, bottom - top high. Into dst,
    // or into this picture when dst is null.
    bool Crop(const CRect& rect, CFaceImage* dst = nullptr);
    bool Crop(long left, long top, long right, long bottom, CFaceImage* dst = nullptr);
    // New size. Mode 0 bilinear, 1 nearest pixel, 2 cubic B-spline over 4x4
    // source pixels (smooths; not interpolating). Pixel centres are aligned:
    // target x samples source (x + 0.5) * w / newW - 0.5, edges clamped.
    // Modes 0 and 2 give 24 bits except for grey pictures, which stay 8-bit
    // grey; the alpha channel is resampled alike, the selection dropped.
    bool Resample(long newWidth, long newHeight, int mode = 1, CFaceImage* dst = nullptr);

    // --- exact turns ------------------------------------------------------
    // Pixels only move, so every depth keeps its palette; the alpha channel
    // and the selection move with the pixels. Mirror reverses the columns,
    // Flip the rows; RotateLeft turns a quarter counter-clockwise and
    // RotateRight a quarter clockwise as seen on screen (width and height and
    // the two resolutions swap); Rotate180 turns half. Into dst, or into this
    // picture when dst is null.
    bool Mirror();
    bool Flip();
    bool RotateLeft(CFaceImage* dst = nullptr);
    bool RotateRight(CFaceImage* dst = nullptr);
    bool Rotate180(CFaceImage* dst = nullptr);

    // --- interpolation and the geometry that samples through it --------------
    // Positions are real, pixel centres on integers, rows from the bottom.
    // Methods: 1 nearest, 2 bilinear, 3 cubic B-spline (smooths), 4 bicubic
    // (Catmull-Rom), 5 bicubic 2 (Mitchell-Netravali, softer), 6 Lanczos (3
    // lobes, sharp), 8 Hermite (cubic over 2 pixels). Overflow, for taps
    // outside the picture: 2 a background colour (the one given, else opaque
    // white), 3 transparent (the edge pixel's colour with alpha 0), 4 wrap
    // round, 5 repeat the edge pixel, 6 mirror at the edge.
    // Results: nearest sampling of a palette picture keeps its depth and
    // palette; otherwise all-grey palettes give 8-bit grey and other palettes
    // 24 bits. The alpha channel is sampled alike (made when overflow 3 leaves
    // parts uncovered); the selection is carried by nearest pixel.
    //
    // The colour at (x, y); the reserved byte is the sampled alpha (255 for
    // pictures without alpha). All zero for an empty picture or an unknown
    // method or overflow.
    RGBQUAD GetPixelColorInterpolated(double x, double y, int method = 2, int overflow = 5,
                                      const RGBQUAD* colour = nullptr) const;
    // Turns by angle degrees clockwise on screen (|angle| up to 10^6), about
    // the centre; the result grows to hold the whole picture unless
    // keepOriginalSize. colour is the background of overflow 2. With
    // optimizeRightAngles, multiples of 90 degrees are exact turns.
    bool Rotate2(double angle, CFaceImage* dst = nullptr, int interpolation = 2, int overflow = 2,
                 const RGBQUAD* colour = nullptr, bool optimizeRightAngles = true, bool keepOriginalSize = false);
    // New size, pixel centres aligned (target x samples (x + 0.5) w / newW - 0.5).
    // Shrinking averages the source area of each target pixel (every method
    // but nearest) unless disableAveraging.
    bool Resample2(long newWidth, long newHeight, int method = 2, int overflow = 5, CFaceImage* dst = nullptr,
                   bool disableAveraging = false);
    // Pixel (x, y) takes the colour at (x - xgain (y - ypivot), y - ygain (x -
    // xpivot)), rows from the bottom: rows above the pivot slide right by
    // xgain a row. Bilinear when interpolate, else nearest; uncovered parts
    // white (transparent with alpha). Slopes up to 10^4 in size.
    bool Skew(double xgain, double ygain, long xpivot = 0, long ypivot = 0, bool interpolate = false);
    // The rectangle whose topmost corner (the leftmost of two on one row) is
    // (topx, topy), rows from the TOP: its width edge leaves the corner at
    // angle radians (clockwise on screen from the x axis), its height edge at
    // right angles downwards (rightwards when the width edge runs straight
    // down). Cut out bilinearly and turned upright by the smallest turn, so
    // its width and height may swap; outside the picture white (transparent
    // with alpha). Angle 0 is an exact Crop. Into dst, or this picture.
    bool CropRotatedRectangle(long topx, long topy, long width, long height, double angle,
                              CFaceImage* dst = nullptr);
    // Lens effects about the picture's centre within radius rmax (0: half
    // the shorter side; half the width for the cylinder), bilinear, edges
    // repeated, strength koeff 0..1000: 0 punch (source radius R (r/R)^p,
    // p = 1 + koeff/100: the centre swells), 1 pinch (exponent 1/p: it
    // shrinks), 2 twirl (turned by koeff/100 half turns times (1 - r/R)^2),
    // 3 cylinder (columns as on an upright cylinder; koeff unused),
    // 4 bathroom (ribbed glass: strips of 16 koeff pixels, at least 2, each
    // showing twice its width; rmax unused).
    bool CircleTransform(int type, long rmax = 0, double koeff = 1.0);

    // --- neighbourhood filters ----------------------------------------------
    // Each output pixel is computed from a window of source pixels around it;
    // outside the picture the edge pixels repeat. 24-bit pictures stay 24-bit,
    // palette pictures whose entries are all grey become 8-bit grey and other
    // palette pictures 24-bit (Jitter alone keeps any depth). Alpha is kept.
    // With a selection that selects something, only selected pixels change.
    //
    // Filter: a size x size kernel of weights, row after row, the first row
    // lying over the pixel's upper neighbours on screen; element (i, j) weighs
    // the pixel j - size/2 columns to the right and i - size/2 rows down.
    // Each channel becomes (sum of weight x value) / divisor rounded to the
    // nearest integer (halves away from zero), plus offset, clamped to 0..255.
    // divisor 0 counts as 1 (-1 negates). size 1..99; the absolute weights may
    // add up to at most 2^23.
    bool Filter(const std::int32_t* kernel, int size, int divisor, int offset);
    // The windows of Median, Erode, Dilate and Edge are (2 (size/2) + 1)
    // pixels square, centred on the pixel (an even size widens by one); size
    // 1..99. Per channel: the median, the minimum, the maximum, and the
    // maximum minus the minimum of the window.
    bool Median(int size);
    bool Erode(int size);
    bool Dilate(int size);
    bool Edge(int size);
    // 255 - (value - minimum of its 3 x 3 window) per channel: dark lines
    // where the picture turns darker, white where it is flat.
    bool Contour();
    // Adds one random value from -level..level to the three channels of each
    // pixel, clamped (level 0..255).
    bool Noise(int level);
    // Each pixel takes the pixel (and alpha) at a random offset of up to
    // radius columns and rows, clamped to the picture (radius 0..32767).
    bool Jitter(int radius);

    // --- alpha channel (rows from the bottom) ------------------------------
    bool AlphaIsValid() const { return !m_alpha.empty(); }
    // An opaque (255) channel.
    bool AlphaCreate();
    void AlphaDelete();
    // Blends the picture onto the transparent colour by its alpha (alpha
    // channel, alpha palette or transparent index), then drops the alpha.
    bool AlphaStrip();
    std::uint8_t AlphaGet(long x, long y) const;
    void AlphaSet(long x, long y, std::uint8_t level);
    // Every alpha value to level.
    bool AlphaSet(std::uint8_t level);
    // Alpha from the grey values of an 8-bit picture of the same size.
    bool AlphaSet(const CFaceImage& from);
    void AlphaInvert();
    // Scale applied to the alpha values when drawing (255 = as stored).
    std::uint8_t AlphaGetMax() const { return m_alphaMax; }
    void AlphaSetMax(std::uint8_t level) { m_alphaMax = level; }
    std::uint8_t* AlphaGetPointer(long x = 0, long y = 0);
    // The alpha channel as an 8-bit grey picture.
    bool AlphaSplit(CFaceImage* dst) const;
    // Palette alpha: the reserved bytes of the palette taken as alpha.
    bool AlphaPaletteIsValid() const;
    bool AlphaPaletteIsEnabled() const { return m_alphaPalette; }
    void AlphaPaletteEnable(bool enable) { m_alphaPalette = enable; }

    // --- selection (rows from the bottom) ----------------------------------
    // A mask over the picture: 0 outside, above 0 inside.
    // Creates the mask (if missing) and sets it all to level.
    bool SelectionClear(std::uint8_t level = 0);
    bool SelectionCreate();
    bool SelectionDelete();
    // True when a mask exists and selects at least one pixel.
    bool SelectionIsValid() const;
    bool SelectionIsInside(long x, long y) const;
    std::uint8_t SelectionGet(long x, long y) const;
    // Bounding box of the selection in kit rows: left inclusive, right
    // exclusive, top the highest selected row, bottom one below the lowest.
    bool SelectionGetBox(CRect& box) const;
    // Adds the rectangle (columns left..right-1, rows bottom+1..top, kit rows
    // as SelectionGetBox gives them; top and bottom may come in either order).
    bool SelectionAddRect(CRect rect, std::uint8_t level = 255);
    // Adds the polygon (points in kit rows): its inside (even-odd rule at
    // pixel centres) and its outline.
    bool SelectionAddPolygon(const CPoint* points, long count, std::uint8_t level = 255);

    // --- files and streams ------------------------------------------------
    // Type 0 on input recognises the format from the content. A named type
    // whose decoder fails is retried with the format the content shows.
    // A failed load leaves an empty picture with the reason as last error.
    bool Load(const char* filename, int imageType = FORMAT_UNKNOWN);
    bool Save(const char* filename, int imageType);
    bool Decode(CImageFile* file, int imageType = FORMAT_UNKNOWN);
    bool Decode(std::FILE* file, int imageType = FORMAT_UNKNOWN);
    bool Decode(const std::uint8_t* buffer, size_t size, int imageType = FORMAT_UNKNOWN);
    bool Encode(CImageFile* file, int imageType);
    bool Encode(std::FILE* file, int imageType);
    // Several pictures into one file: TIFF pages or GIF animation frames
    // (each frame's delay, disposal and transparent index are used).
    bool Encode(CImageFile* file, CFaceImage** pages, int count, int imageType);
    bool Encode(std::FILE* file, CFaceImage** pages, int count, int imageType);
    // The format the first bytes of a stream show, FORMAT_UNKNOWN if none.
    static int DetectType(CImageFile* file);
    // Pictures as device-independent bitmaps (BITMAPINFOHEADER, palette,
    // pixels) as the clipboard holds them.
    bool CreateFromDIB(const std::uint8_t* dib, size_t size);
    std::vector<std::uint8_t> EncodeDIB();

    // --- worker state -----------------------------------------------------
    long GetProgress() const { return m_progress.load(std::memory_order_relaxed); }
    void SetProgress(long percent) { m_progress.store(percent, std::memory_order_relaxed); }
    long GetEscape() const { return m_escape.load(std::memory_order_relaxed); }
    void SetEscape(long value) { m_escape.store(value, std::memory_order_relaxed); }
    const char* GetLastError() const { return m_lastError.c_str(); }
    // Codecs and operations record why they failed here.
    void SetLastError(const char* text) { m_lastError = text ? text : ""; }

    // Grey value of a colour as GrayScale and Histogram compute it.
    static std::uint8_t GrayOf(std::uint8_t r, std::uint8_t g, std::uint8_t b);

private:
    void CopyInfo(const CFaceImage& src);
    void Reset();
    // Takes the picture and information of other, keeping this picture's
    // progress and cancel values (a worker may be polling them).
    void Adopt(CFaceImage& other);
    // False with "<operation>: no picture" when this picture is empty.
    bool RequireValid(const char* operation);
    // out = a new picture of that size and depth with this one's information
    // (not its pixels, alpha or selection); false with the reason here.
    bool CreateLike(CFaceImage& out, int width, int height, int bpp);
    // The body of the six splits: conv gives the components of a colour.
    template <std::size_t N, typename Conv>
    bool SplitInto(const char* operation, std::array<CFaceImage*, N> outputs, Conv conv);
    // Applies the byte maps to the red, green and blue of every pixel (the
    // palette of palette pictures).
    bool MapChannels(const char* operation, const std::uint8_t* red, const std::uint8_t* green,
                     const std::uint8_t* blue);
    // out = a 1-bit picture (palette black, white) of this size with this
    // picture's alpha and selection.
    bool MakeBlackAndWhite(CFaceImage& out);
    // The transparent index when it names an entry of this palette, else -1.
    long TransIndexInPalette() const;
    // Records progress of a loop over count steps; false once cancelled
    // (with the last error set).
    bool Step(long done, long count);

    // Quarter or half turn, mirror or flip into a new buffer (geometry/turn.cpp).
    bool TurnExact(int turn, CFaceImage* dst, const char* operation);
    // The anatomy of the sampling geometry: rowMap(y, xs, ys) gives the
    // source position of every pixel of target row y; the result (depth rule,
    // alpha and selection as described above) goes to dst or this picture.
    bool Warp(const char* operation, int outWidth, int outHeight, int method, int overflow, const RGBQUAD* colour,
              const std::function<void(int, double*, double*)>& rowMap, CFaceImage* dst);
    // The anatomy of a neighbourhood filter: rows(source, out, begin, end)
    // fills rows of out (the filter depth, alpha and selection kept) from
    // source, on row bands; the selection then limits the change.
    bool FilterRows(const char* operation,
                    const std::function<void(const ChannelSource&, CFaceImage&, int, int)>& rows);

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    int m_effWidth = 0;
    std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> m_bits;  // rows bottom first, m_effWidth bytes each
    std::vector<RGBQUAD> m_palette;         // 2^bpp entries below 24 bits
    std::vector<std::uint8_t> m_alpha;      // width*height, rows bottom first; empty = none
    std::vector<std::uint8_t> m_selection;  // width*height, rows bottom first; empty = none

    int m_type = FORMAT_UNKNOWN;
    long m_xDpi = 96;
    long m_yDpi = 96;
    std::uint8_t m_jpegQuality = kDefaultJpegQuality;
    std::uint32_t m_codecOptions[FORMAT_COUNT] = {};
    long m_transIndex = -1;
    RGBQUAD m_transColour{};
    std::uint8_t m_alphaMax = 255;
    bool m_alphaPalette = false;
    int m_numFrames = 0;
    int m_frame = 0;
    int m_frameDelay = 0;
    int m_disposal = 0;

    std::atomic<long> m_progress{0};
    std::atomic<long> m_escape{0};
    std::string m_lastError;
};
