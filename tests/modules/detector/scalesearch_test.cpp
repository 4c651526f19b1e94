#include "modules/detector/scalesearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Records the scales searched; finds one face at the scale numbered hit.
struct Recorder {
    std::vector<float> scales;
    int hit = -1;
    int operator()(float s)
    {
        scales.push_back(s);
        return static_cast<int>(scales.size()) - 1 == hit ? 1 : 0;
    }
};

void ExpectScales(const std::vector<float>& got, const std::vector<float>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
}
}  // namespace

TEST(ScaleSearch, ScalesFollowTheCandidatesSmallerSide)
{
    const struct { int w, h; std::vector<float> scales; } cases[] = {
        {19, 50, {}},  // first scale 1.0 is never searched
        {60, 40, {0.475f, 0.575f, 0.675f, 0.775f, 0.875f, 0.975f}},
        {190, 300, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}},
        {900, 1000, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f}},
    };
    for (const auto& c : cases) {
        CScaleSearch search;
        Recorder r;
        EXPECT_EQ(search.Run(c.w, c.h, std::ref(r)), 0);
        ExpectScales(r.scales, c.scales);
        EXPECT_FALSE(search.IsNarrowed());
    }
    // The first scale of a 40-pixel side leaves 18 pixels: no window fits.
    EXPECT_EQ(static_cast<int>(40 * static_cast<double>(0.475f)), 18);
}

TEST(ScaleSearch, FirstFindNarrowsTheRangeForLaterCandidates)
{
    CScaleSearch search;
    Recorder first;
    first.hit = 1;  // 0.575
    EXPECT_EQ(search.Run(40, 40, std::ref(first)), 1);
    ExpectScales(first.scales, {0.475f, 0.575f});
    EXPECT_TRUE(search.IsNarrowed());

    for (int side : {30, 400}) {
        Recorder later;
        search.Run(side, side, std::ref(later));
        ExpectScales(later.scales, {0.475f, 0.575f, 0.675f, 0.775f});
    }
    // A later find stops its candidate but moves the range no more.
    Recorder again;
    again.hit = 0;
    EXPECT_EQ(search.Run(400, 400, std::ref(again)), 1);
    ExpectScales(again.scales, {0.475f});
    Recorder after;
    search.Run(400, 400, std::ref(after));
    EXPECT_EQ(after.scales.size(), 4u);
}

TEST(ScaleSearch, FacesAtTheLastScaleFixNothing)
{
    CScaleSearch search;
    Recorder r;
    r.hit = 5;  // 0.975, the last scale of a 40-pixel side
    EXPECT_EQ(search.Run(40, 40, std::ref(r)), 1);
    EXPECT_FALSE(search.IsNarrowed());
}
