// The result gallery's entries and where they are drawn: five cells to a row,
// each the sample's picture with "name距离:d.ddd" under it.
#pragma once

#include "platform/base/cstring.h"
#include "modules/interface/moduleinterface.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class CRecogSamples;

struct RecogResultEntry {
    CString name;      // empty when the index was outside the samples
    double distance;
    QImage picture;    // null when the sample had none
};

// Maps each result through the samples handed to the module, to the name
// and picture each was loaded with. Runs on the recognition worker.
std::vector<RecogResultEntry> BuildResultEntries(const std::vector<foundFace>& results, const CRecogSamples& samples);

CString ResultCaption(const CString& name, double distance);

struct GalleryCell {
    QRect picture;
    QPoint caption;     // top left corner of the caption
    int captionWidth;   // room up to the next cell
};

class CGalleryLayout {
public:
    static constexpr int kColumns = 5;
    // sampleSize: the size of a stored picture (92 x 112); captionHeight: the
    // height of a caption line in the view's font.
    CGalleryLayout(QSize sampleSize, int captionHeight) : m_sample(sampleSize), m_caption(captionHeight) {}

    // Pictures keep their own size; a row starts under the first picture of
    // the row before.
    std::vector<GalleryCell> Cells(const std::vector<RecogResultEntry>& entries) const;
    // Wide enough for five cells, high enough for the last row's captions.
    QSize ScrollSize(const std::vector<RecogResultEntry>& entries) const;

private:
    QSize m_sample;
    int m_caption;
};
