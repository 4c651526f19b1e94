/*
 * Implements CString on a std::string: formatting through vsnprintf, substring and search helpers
 * that clamp or report -1 instead of throwing, and in-place editing, trimming and comparison. Case
 * changes and the whitespace test use ASCII-only helpers, so bytes above 0x7F pass through
 * unchanged and no result depends on the locale.
 */
#include "platform/base/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

void CString::FormatV(const char* format, va_list args)
{
    // vsnprintf consumes the argument list, so the first pass, which only sizes the text, runs on
    // a copy and the original stays usable for the second.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        m_s.clear();
        return;
    }
    // Text that fits the 256-byte buffer is taken as is; 300 characters need a second pass into a
    // 301-byte vector, the extra byte holding the terminator.
    if (needed < static_cast<int>(sizeof small)) {
        m_s.assign(small, needed);
        return;
    }
    std::vector<char> big(static_cast<size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    m_s.assign(big.data(), needed);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    // Formats into a separate string and appends it, so a format error appends nothing and keeps
    // the existing text.
    CString tail;
    va_list args;
    va_start(args, format);
    tail.FormatV(format, args);
    va_end(args);
    m_s += tail.m_s;
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(0, count));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    // Count is clamped first, so the start never goes below 0: "abc".Right(5) returns "abc".
    return CString(m_s.substr(m_s.size() - count));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(first, count));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength()) return -1;
    const auto pos = m_s.find(ch, start);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength()) return -1;
    const auto pos = m_s.find(sub, start);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    const auto pos = m_s.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* chars) const
{
    if (!chars) return -1;
    const auto pos = m_s.find_first_of(chars);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : m_s) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    // An empty needle would match at every position without advancing, so it replaces nothing.
    if (!from || !*from) return 0;
    const std::string needle(from), with(to ? to : "");
    std::string out;
    int count = 0;
    size_t pos = 0;
    // Searching resumes after each match, so inserted text is never searched again: "aa" with "a"
    // replaced by "ab" gives "abab" and 2.
    for (size_t hit; (hit = m_s.find(needle, pos)) != std::string::npos; pos = hit + needle.size()) {
        out.append(m_s, pos, hit - pos);
        out += with;
        ++count;
    }
    out.append(m_s, pos, std::string::npos);
    m_s.swap(out);
    return count;
}

int CString::Remove(char ch)
{
    const auto before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, const char* text)
{
    index = std::clamp(index, 0, GetLength());
    if (text) m_s.insert(index, text);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // An index outside the text or a count below 1 deletes nothing; a count past the end deletes
    // to the end.
    if (index >= 0 && index < GetLength() && count > 0) m_s.erase(index, count);
    return GetLength();
}

CString& CString::MakeLower()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), LowerAscii);
    return *this;
}

CString& CString::MakeUpper()
{
    std::transform(m_s.begin(), m_s.end(), m_s.begin(), UpperAscii);
    return *this;
}

CString& CString::TrimLeft()
{
    m_s.erase(m_s.begin(), std::find_if_not(m_s.begin(), m_s.end(), IsSpace));
    return *this;
}

CString& CString::TrimRight()
{
    // base() of the reverse iterator points one past the last non-space character, so erasing from
    // there drops only the trailing run.
    m_s.erase(std::find_if_not(m_s.rbegin(), m_s.rend(), IsSpace).base(), m_s.end());
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(char ch)
{
    m_s.erase(0, m_s.find_first_not_of(ch));
    return *this;
}

CString& CString::TrimRight(char ch)
{
    const auto last = m_s.find_last_not_of(ch);
    // A string made only of ch leaves npos, and erasing from 0 empties it.
    m_s.erase(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }

int CString::Compare(const char* other) const
{
    const int r = std::strcmp(m_s.c_str(), other ? other : "");
    return (r > 0) - (r < 0);
}

int CString::CompareNoCase(const char* other) const
{
    const char* a = m_s.c_str();
    const char* b = other ? other : "";
    for (;; ++a, ++b) {
        // Bytes are compared unsigned after ASCII lowering, so UTF-8 lead bytes sort after every
        // ASCII letter; the loop ends at the first difference or at both terminators.
        const unsigned char ca = static_cast<unsigned char>(LowerAscii(*a));
        const unsigned char cb = static_cast<unsigned char>(LowerAscii(*b));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) return 0;
    }
}
