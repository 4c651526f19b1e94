/*
 * Loads a model or projection file into memory whole and splits it into words at ASCII white
 * space, parsing numbers with std::from_chars, which ignores the locale. The scanner only moves
 * m_pos over a view of the text, so the string must outlive it.
 */
#include "modules/detector/textscanner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Larger files are refused before any memory is reserved for them.
constexpr long kMaxFileBytes = 256L << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

template <typename T>
bool ParseWhole(std::string_view word, T& value)
{
    // std::from_chars rejects a leading plus sign, so it is dropped; the whole word must be
    // consumed, so "12abc" and a lone "+" both fail.
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    if (word.empty()) return false;
    T v{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) return false;
    // std::from_chars accepts inf and nan for floats; they are refused here.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v)) return false;
    }
    value = v;
    return true;
}

}  // namespace

bool ReadWholeFile(const char* path, std::string& text)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // The size comes from seeking to the end; the read must return every byte, or the file counts
    // as unreadable.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        text.resize(static_cast<size_t>(size));
        ok = std::fread(text.data(), 1, text.size(), f) == text.size();
    }
    std::fclose(f);
    if (!ok) std::fprintf(stderr, "%s: cannot be read or is larger than %ld bytes\n", path, kMaxFileBytes);
    return ok;
}

std::string_view CTextScanner::Word()
{
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) ++m_pos;
    const size_t start = m_pos;
    while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) ++m_pos;
    return m_text.substr(start, m_pos - start);
}

bool CTextScanner::Read(float& value) { return ParseWhole(Word(), value); }
bool CTextScanner::Read(int& value) { return ParseWhole(Word(), value); }

bool CTextScanner::ReadOnLine(float& value)
{
    const int next = NextOnLine();
    // NextOnLine consumed the line end; stepping back leaves it for the caller's next NextOnLine.
    if (next == '\n') --m_pos;  // leave the line end for the caller
    if (next < 0 || next == '\n') return false;
    return Read(value);
}

bool CTextScanner::ReadPair(int& index, float& value)
{
    const std::string_view word = Word();
    const size_t colon = word.find(':');
    if (colon == std::string_view::npos) return false;
    // Both halves must parse whole, so "3:" and ":0.5" fail.
    return ParseWhole(word.substr(0, colon), index) && ParseWhole(word.substr(colon + 1), value);
}

int CTextScanner::NextOnLine()
{
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (c == '\n') {
            ++m_pos;
            return '\n';
        }
        if (!IsSpace(c)) return static_cast<unsigned char>(c);
        ++m_pos;
    }
    return -1;
}

bool CTextScanner::SkipLine()
{
    const size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos) return false;
    m_pos = end + 1;
    return true;
}

long long CTextScanner::CountRemaining(char ch) const
{
    // Counts only from the current position to the end.
    return std::count(m_text.begin() + static_cast<long>(m_pos), m_text.end(), ch);
}

bool CTextScanner::FitsFixedPoint(float value)
{
    // Multiplied in double, so the product cannot itself overflow.
    return std::isfinite(value) && std::fabs(static_cast<double>(value) * 10000.0) < 2147483000.0;
}
