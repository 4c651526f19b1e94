// The ORL faces as the host hands pictures to a recognition module: 112 rows
// of 92 ints, bottom picture row first. Read with a minimal binary-PGM reader.
#pragma once

#include <fstream>
#include <string>
#include <vector>

struct OrlFaces {
    static constexpr int kRows = 112, kCols = 92, kPersons = 40;

    // pictures[p][i]: picture i + 1 of person p + 1; empty when unreadable.
    std::vector<std::vector<std::vector<int>>> pictures;

    explicit OrlFaces(const std::string& dir)
    {
        pictures.resize(kPersons);
        for (int p = 0; p < kPersons; ++p)
            for (int i = 1; i <= 10; ++i)
                pictures[p].push_back(Read(dir + "/s" + std::to_string(p + 1) + "/" + std::to_string(i) + ".pgm"));
    }

    bool Complete() const
    {
        for (const auto& person : pictures)
            for (const auto& pic : person)
                if (pic.size() != size_t(kRows * kCols)) return false;
        return true;
    }

    // The first `perPerson` pictures of the first `persons` persons, person by person.
    std::vector<int*> Samples(int persons, int first, int perPerson)
    {
        std::vector<int*> out;
        for (int p = 0; p < persons; ++p)
            for (int i = first; i < first + perPerson; ++i) out.push_back(pictures[p][i].data());
        return out;
    }

    // One picture as row pointers.
    std::vector<int*> Rows(int person, int index)
    {
        std::vector<int*> rows;
        for (int y = 0; y < kRows; ++y) rows.push_back(pictures[person][index].data() + y * kCols);
        return rows;
    }

private:
    static std::vector<int> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        in >> magic >> w >> h >> maxval;
        in.get();  // the single white space before the pixels
        if (!in || magic != "P5" || w != kCols || h != kRows || maxval != 255) return {};
        std::vector<unsigned char> bytes(size_t(w) * h);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!in) return {};
        std::vector<int> grey(bytes.size());
        // The file's first row is the picture's top; the host's order starts at the bottom.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = bytes[size_t(h - 1 - y) * w + x];
        return grey;
    }
};
