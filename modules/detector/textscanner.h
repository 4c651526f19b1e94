// Whitespace-separated numbers and words of a model or projection file, read
// from memory in the C locale whatever the user's locale is.
#pragma once

#include <string>
#include <string_view>

// Reads the whole file; false (with a message) when it cannot be opened or is too big.
bool ReadWholeFile(const char* path, std::string& text);

class CTextScanner {
public:
    explicit CTextScanner(std::string_view text) : m_text(text) {}

    // The next run of non-space characters; empty at the end.
    std::string_view Word();
    // The next word as a whole finite number.
    bool Read(float& value);
    bool Read(int& value);
    // Like Read, but fails at a line end instead of reading past it.
    bool ReadOnLine(float& value);
    // "index:value" as one word.
    bool ReadPair(int& index, float& value);
    // Skips spaces other than the line end. Returns '\n' (consumed) at a line
    // end, -1 at the end of the text, otherwise the next character (not consumed).
    int NextOnLine();
    // Moves past the next line end; false when there is none.
    bool SkipLine();

    long long CountRemaining(char ch) const;
    size_t Remaining() const { return m_text.size() - m_pos; }

    // A value whose fixed-point form fits a 32-bit node value.
    static bool FitsFixedPoint(float value);

private:
    std::string_view m_text;
    size_t m_pos = 0;
};
