// The samples as they were handed to the recognition module. A module reports
// a match by the sample's position, so names and pictures are kept here with
// the grey values: a result maps through this snapshot, never through the
// table or the picture folder, which may have changed since.
#pragma once

#include "platform/base/cstring.h"

#include <QImage>

#include <cstdint>
#include <vector>

struct RecogSampleInfo {
    CString name;    // the person
    QImage picture;  // as it was read with the sample; null when its file could not be read
};

class CRecogSamples {
public:
    static constexpr int kWidth = 92;
    static constexpr int kHeight = 112;
    static constexpr int kSize = kWidth * kHeight;

    // Refuses grey values of any other size than 92 x 112.
    bool Add(const RecogSampleInfo& info, const std::vector<std::uint8_t>& grey);
    void Clear();

    int GetCount() const { return static_cast<int>(m_infos.size()); }
    // One array of 10304 ints per sample, bottom picture row first.
    int** GetArrays();
    // nullptr for an index outside the snapshot.
    const RecogSampleInfo* Find(int index) const;

private:
    std::vector<RecogSampleInfo> m_infos;
    std::vector<std::vector<int>> m_pixels;
    std::vector<int*> m_arrays;
};
