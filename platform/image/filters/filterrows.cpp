// The anatomy every neighbourhood filter shares: the picture in channel form,
// a new picture of that depth filled on row bands, the selection limiting the
// change, adopted at the end so a refusal or cancel leaves the picture as it was.
#include <new>
#include <string>

#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"
#include "platform/image/rowbands.h"

bool CFaceImage::FilterRows(const char* operation,
                            const std::function<void(const ChannelSource&, CFaceImage&, int, int)>& rows)
{
    ChannelSource source;
    if (!source.Init(*this)) return false;
    CFaceImage out;
    try {
        if (!CreateLike(out, m_width, m_height, source.Bpp())) return false;
        out.m_alpha = m_alpha;
        out.m_selection = m_selection;
    } catch (const std::bad_alloc&) {
        SetLastError((std::string(operation) + ": not enough memory").c_str());
        return false;
    }
    DropPaletteTransparency(out, source);
    const std::uint8_t* selection = SelectionIsValid() ? m_selection.data() : nullptr;
    const bool done = RunRowBands(*this, m_height, m_width, [&](int begin, int end) {
        rows(source, out, begin, end);
        KeepUnselected(source, selection, out, begin, end);
    });
    if (!done) return false;
    SetProgress(100);
    Adopt(out);
    return true;
}
