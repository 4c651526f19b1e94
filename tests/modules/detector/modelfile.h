// Writes small hand-made model and projection files for the detector tests.
#pragma once

#include "tests/support/testtempdir.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

// Each test gets files of its own, in its process's own folder: one test
// rewriting a file another is reading would break both.
inline std::string TestFilePath(const std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string owner = test ? std::string(test->test_suite_name()) + "." + test->name() + "_" : "";
    return TestTempDir() + "/detector_" + owner + name;
}

inline std::string WriteTestFile(const std::string& name, const std::string& text)
{
    const std::string path = TestFilePath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return path;
}
