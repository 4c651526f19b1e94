// A program directory of its own for each test, face pictures to store, and a
// snapshot of everything the face database keeps (rows and picture files).
#pragma once

#include "platform/base/appdir.h"
#include "platform/image/faceimage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class FaceDBTest : public ::testing::Test {
public:
    // A 92 x 112 picture whose pixels depend on seed.
    static CFaceImage MakeFace(int seed, int width = 92, int height = 112);
    static std::vector<const CFaceImage*> Pointers(const std::vector<CFaceImage>& pictures);

    struct Snapshot {
        std::vector<std::string> persons;   // "name|num|detail" in table order
        std::vector<std::string> samples;   // "name|picPath|bytes:first byte" in table order
        std::map<std::string, std::string> files;  // picture folder: name -> content
        bool operator==(const Snapshot&) const = default;
        friend void PrintTo(const Snapshot& snap, std::ostream* out);
    };

protected:
    void SetUp() override;
    void TearDown() override;

    Snapshot Take() const;
    std::vector<std::string> Files() const;

    std::filesystem::path m_dir;
};
