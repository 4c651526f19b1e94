// What every editing operation of the kit promises, as test helpers: refused
// arguments and a cancel leave the picture byte-identical, with a last error.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/rowbands.h"

// Same size, depth, pixel bytes of every row, palette, alpha and selection.
inline ::testing::AssertionResult Identical(const CFaceImage& a, const CFaceImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return ::testing::AssertionFailure() << "size or depth differs: " << a.GetWidth() << "x" << a.GetHeight()
                                             << "x" << a.GetBpp() << " vs " << b.GetWidth() << "x" << b.GetHeight()
                                             << "x" << b.GetBpp();
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetBits(y), b.GetBits(y), a.GetEffWidth()) != 0)
            return ::testing::AssertionFailure() << "pixel row " << y << " differs";
    for (int i = 0; i < a.GetNumColors(); ++i)
        if (!(a.GetPaletteColor(i) == b.GetPaletteColor(i)))
            return ::testing::AssertionFailure() << "palette entry " << i << " differs";
    if (a.AlphaIsValid() != b.AlphaIsValid()) return ::testing::AssertionFailure() << "alpha presence differs";
    // Without alpha or selected pixels in either, both read 0 everywhere.
    if (!a.AlphaIsValid() && !a.SelectionIsValid() && !b.SelectionIsValid()) return ::testing::AssertionSuccess();
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (a.AlphaGet(x, y) != b.AlphaGet(x, y))
                return ::testing::AssertionFailure() << "alpha differs at " << x << "," << y;
            if (a.SelectionGet(x, y) != b.SelectionGet(x, y))
                return ::testing::AssertionFailure() << "selection differs at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// Random pixels (and palette below 24 bits), optionally a random alpha
// channel and a selection of the left half.
inline CFaceImage RandomPicture(int w, int h, int bpp, bool alpha = false, bool selection = false,
                                unsigned seed = 1)
{
    std::mt19937 random(seed);
    CFaceImage image;
    image.Create(w, h, bpp);
    for (int i = 0; i < image.GetNumColors(); ++i)
        image.SetPaletteColor(static_cast<std::uint8_t>(i),
                              RGBQUAD{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                      static_cast<std::uint8_t>(random()), 0});
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.GetBits(y);
        if (bpp >= 8) {
            for (int i = 0; i < w * bpp / 8; ++i) row[i] = static_cast<std::uint8_t>(random());
        } else {
            for (int x = 0; x < w; ++x) image.SetPixelIndex(x, y, static_cast<std::uint8_t>(random()));
        }
    }
    if (alpha) {
        image.AlphaCreate();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.AlphaSet(x, y, static_cast<std::uint8_t>(random()));
    }
    if (selection) image.SelectionAddRect(CRect(0, h - 1, w / 2, -1));
    return image;
}

// call(picture) must return false, set a last error and change nothing.
inline void ExpectRefusedUnchanged(const CFaceImage& picture, const std::function<bool(CFaceImage&)>& call,
                                   const std::string& what)
{
    CFaceImage copy(picture);
    copy.SetLastError("");
    EXPECT_FALSE(call(copy)) << what;
    EXPECT_STRNE(copy.GetLastError(), "") << what;
    EXPECT_TRUE(Identical(copy, picture)) << what;
}

// The 4000 x 3000 picture of the cancel tests.
inline const CFaceImage& LargePicture()
{
    static const CFaceImage picture = [] {
        CFaceImage image;
        image.Create(4000, 3000, 24);
        for (int y = 0; y < 3000; ++y) {
            std::uint8_t* row = image.GetBits(y);
            for (int x = 0; x < 4000 * 3; ++x) row[x] = static_cast<std::uint8_t>((x * 7) ^ (y * 13));
        }
        return image;
    }();
    return picture;
}

// call(picture) on the large picture, cancelled from another thread as soon
// as its progress moves: false, "Operation cancelled", picture unchanged. A
// fast operation may end before the cancel lands; it is then run again.
inline void ExpectCancelledUnchanged(const std::function<bool(CFaceImage&)>& call, const std::string& what)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        CFaceImage picture(LargePicture());
        std::atomic<bool> finished{false};
        std::thread canceller([&] {
            while (!finished.load() && picture.GetProgress() == 0) std::this_thread::yield();
            picture.SetEscape(1);
        });
        const bool result = call(picture);
        finished.store(true);
        canceller.join();
        if (result) continue;
        EXPECT_STREQ(picture.GetLastError(), "Operation cancelled") << what;
        picture.SetEscape(0);
        EXPECT_TRUE(Identical(picture, LargePicture())) << what;
        return;
    }
    ADD_FAILURE() << what << " was never cancelled";
}

// Each operation gives the same bytes on one thread as on several.
inline void ExpectSameOnAnyThreadCount(const CFaceImage& source,
                                       const std::vector<std::function<bool(CFaceImage&)>>& operations)
{
    for (std::size_t i = 0; i < operations.size(); ++i) {
        CFaceImage one(source), many(source);
        SetImageThreadCount(1);
        ASSERT_TRUE(operations[i](one)) << "operation " << i;
        SetImageThreadCount(7);
        ASSERT_TRUE(operations[i](many)) << "operation " << i;
        SetImageThreadCount(0);
        EXPECT_TRUE(Identical(one, many)) << "operation " << i;
    }
}
