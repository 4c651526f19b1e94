// Inputs that once crashed, hung or blew up a decoder, replayed as the fuzzer
// ran them: each must end cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/image/fuzz/fuzzone.h"

TEST(ImageCrashers, EveryKeptCrasherEndsCleanly)
{
    const std::filesystem::path dir = std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/platform/image/fixtures/crashers";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        FuzzOne(bytes.data(), bytes.size());
        ++count;
    }
    EXPECT_GT(count, 0);
}

TEST(ImageCrashers, GifImageOutsideTheScreenIsClipped)
{
    const std::filesystem::path file =
        std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/platform/image/fixtures/crashers/gif-image-far-outside-screen";
    // The file starts with the fuzzer's selector byte.
    CFaceImage image;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(image.Decode(bytes.data() + 1, bytes.size() - 1, FORMAT_GIF)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 2);
}
