#include "app/registry/versioncompare.h"

#include <string>
#include <vector>

namespace {

constexpr int kMaxParts = 3;

// Splits at dots the way strtok does: runs of dots are one separator and dots
// at either end are ignored, so no part is ever empty. Parts are kept as digit
// strings without leading zeros, so any number of digits compares exactly.
bool ReadVersion(const CString& text, std::vector<std::string>& parts)
{
    parts.clear();
    const std::string& s = text.str();
    size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] == '.') {
            ++pos;
            continue;
        }
        const size_t end = std::min(s.find('.', pos), s.size());
        std::string part = s.substr(pos, end - pos);
        pos = end;
        if (!IsDigits(CString(part)) || parts.size() == kMaxParts) return false;
        const size_t first = part.find_first_not_of('0');
        parts.push_back(first == std::string::npos ? std::string() : part.substr(first));
    }
    if (parts.empty()) return false;
    parts.resize(kMaxParts);  // missing parts count 0
    return true;
}

int CompareNumber(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return a.size() > b.size() ? 1 : -1;
    const int c = a.compare(b);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

}  // namespace

bool IsDigits(const CString& s)
{
    for (char c : s.str())
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsValidVersion(const CString& text)
{
    std::vector<std::string> parts;
    return ReadVersion(text, parts);
}

int CompareVersion(const CString& a, const CString& b)
{
    std::vector<std::string> pa, pb;
    if (!ReadVersion(a, pa)) return -21;
    if (!ReadVersion(b, pb)) return -22;
    for (int i = 0; i < kMaxParts; ++i)
        if (const int c = CompareNumber(pa[i], pb[i])) return c;
    return 0;
}
