/*
 * Turns the module's results into gallery entries through the sample snapshot, and lays the
 * entries out row by row. ScrollSize reuses Cells, so the scroll area covers every caption.
 */
#include "app/facedb/recogresults.h"

#include "app/facedb/recogsamples.h"

#include <algorithm>

namespace {
constexpr int kMargin = 20;
constexpr int kGapX = 50;
constexpr int kGapY = 30;
constexpr int kCaptionGap = 5;
}  // namespace

std::vector<RecogResultEntry> BuildResultEntries(const std::vector<foundFace>& results, const CRecogSamples& samples)
{
    std::vector<RecogResultEntry> entries;
    entries.reserve(results.size());
    for (const foundFace& result : results) {
        // Starts with no name and a null picture, which an index outside the snapshot keeps.
        RecogResultEntry entry{CString(), result.distance, QImage()};
        if (const RecogSampleInfo* info = samples.Find(result.index)) {
            entry.name = info->name;
            entry.picture = info->picture;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

CString ResultCaption(const CString& name, double distance)
{
    CString caption;
    caption.Format("%s距离:%.3f", name.GetString(), distance);
    return caption;
}

std::vector<GalleryCell> CGalleryLayout::Cells(const std::vector<RecogResultEntry>& entries) const
{
    std::vector<GalleryCell> cells;
    int left = kMargin, top = kMargin, rowHeight = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A missing picture still takes a sample's place, so captions never overlap.
        const QSize size = entries[i].picture.isNull() ? m_sample : entries[i].picture.size();
        if (i % kColumns == 0) {
            // Rows stack by the height of their first picture: with 112-high pictures, the sixth
            // entry goes to top 20 + 112 + 30 = 162.
            if (i > 0) top += rowHeight + kGapY;
            left = kMargin;
            rowHeight = size.height();
        }
        // For a 92-wide picture the caption gets 92 + 50 - 5 = 137 pixels.
        cells.push_back({QRect(QPoint(left, top), size), QPoint(left, top + size.height() + kCaptionGap),
                         size.width() + kGapX - kCaptionGap});
        left += size.width() + kGapX;
    }
    return cells;
}

QSize CGalleryLayout::ScrollSize(const std::vector<RecogResultEntry>& entries) const
{
    const int n = static_cast<int>(entries.size());
    // Five 92-wide samples give 5 * 92 + 270 = 730.
    const int width = kColumns * m_sample.width() + 270;
    // A first guess: ten entries of 112-high samples give 132 * 14 / 5 = 369.
    int height = (m_sample.height() + 20) * (n + 4) / kColumns;
    // That rule falls short of the last row once there are many rows.
    for (const GalleryCell& cell : Cells(entries)) height = std::max(height, cell.caption.y() + m_caption + kMargin);
    return {width, height};
}
