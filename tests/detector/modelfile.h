// Writes small hand-made model and projection files for the detector tests.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

inline std::string WriteTestFile(const std::string& name, const std::string& text)
{
    const std::string path = std::string(ORVANE_TEST_DIR) + "/detector_" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}
