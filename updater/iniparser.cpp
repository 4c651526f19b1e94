/*
 * Holds the update list in memory and answers lookups by section and name. Load reads the whole
 * file, cuts it into lines of at most kMaxLine bytes and hands each line to ReadLine. ReadLine
 * tracks the current section and stores entries through SetValue with create set. Sections and
 * values sit in parallel vectors, with hash indexes from name to position; FindKey and FindValue
 * return those positions and GetValue reads through them. A second Load adds to what is held and
 * overwrites equal names.
 */
#include "updater/iniparser.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

// Accumulates in long long and returns the limit once the digits pass INT_MAX; e.g. "-2147483648"
// ends with value 2147483648, above INT_MAX, and returns INT_MIN, while "2147483648" returns
// INT_MAX.
int SaturatingAtoi(const CString& text)
{
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Stopping here keeps value far inside long long: "99999999999" stops at 9999999999 after
        // ten digits and returns INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;  // saturated either way
    }
    if (negative) return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool CIniParser::Load()
{
    struct stat st;
    if (stat(m_path, &st) != 0) return false;
    std::ifstream in(m_path.str(), std::ios::binary);
    if (!in) {
        m_lastError = "Unable to open ini file.";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        m_lastError = "Unable to open ini file.";
        return false;
    }

    // Text mode: a line ends at a line feed and a carriage return just before
    // it is dropped. A line reaching kMaxLine characters is cut there; when
    // its line feed follows at once, that line feed still ends it.
    CString section;
    std::string line;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ReadLine(line, section);
            line.clear();
            ++i;
            continue;
        }
        // Only the pair CR LF collapses; a lone carriage return, or one at the very end of the
        // text, stays in the line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        line += c;
        ++i;
        // E.g. 2047 bytes then CR LF: both are consumed and the line ends there; 2047 bytes, then
        // a letter, then LF: the letter becomes a one-byte line of its own.
        if (static_cast<int>(line.size()) == kMaxLine) {
            if (i < text.size() && text[i] == '\n') ++i;
            else if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') i += 2;
            ReadLine(line, section);
            line.clear();
        }
    }
    // Stores a last line that has no line feed; after a final line feed, line is empty and
    // ReadLine returns at once.
    ReadLine(line, section);
    return true;
}

void CIniParser::ReadLine(const std::string& line, CString& section)
{
    if (line.empty()) return;
    // All leading '[' and trailing ']' are stripped, so "[[Files]]" names section Files, while
    // "[]" and "[[]]" select the empty section name.
    if (line.front() == '[' && line.back() == ']') {
        const size_t first = line.find_first_not_of('[');
        const size_t last = line.find_last_not_of(']');
        section = first == std::string::npos || last == std::string::npos || last < first
                      ? CString()
                      : CString(line.substr(first, last - first + 1));
        return;
    }
    // Only the first '=' splits and nothing is trimmed: "a = b=c" gives name "a " and value "
    // b=c".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) SetValue(section, CString(), CString(line.substr(1)), true);
    else SetValue(section, CString(line.substr(0, equals)), CString(line.substr(equals + 1)), true);
}

int CIniParser::FindKey(const CString& section) const
{
    const auto it = m_sectionIndex.find(section.str());
    return it == m_sectionIndex.end() ? -1 : it->second;
}

int CIniParser::FindValue(int section, const CString& name) const
{
    if (section < 0 || section >= static_cast<int>(m_sections.size())) return -1;
    const auto& index = m_sections[section].index;
    const auto it = index.find(name.str());
    return it == index.end() ? -1 : it->second;
}

// A missing entry and an empty value both return empty; m_lastError is set only on the failures
// and is not cleared on success.
CString CIniParser::GetValue(const CString& section, const CString& name)
{
    const int s = FindKey(section);
    if (s < 0) {
        m_lastError = "Unable to locate specified key.";
        return CString();
    }
    const int v = FindValue(s, name);
    if (v < 0) {
        m_lastError = "Unable to locate specified value.";
        return CString();
    }
    return m_sections[s].values[v];
}

int CIniParser::GetValueInt(const CString& section, const CString& name)
{
    return SaturatingAtoi(GetValue(section, name));
}

// A name seen again in its section overwrites the value but keeps its first position in names.
bool CIniParser::SetValue(const CString& section, const CString& name, const CString& value, bool create)
{
    int s = FindKey(section);
    if (s < 0) {
        if (!create) return false;
        s = static_cast<int>(m_sections.size());
        m_sections.emplace_back();
        m_sectionNames.push_back(section);
        m_sectionIndex.emplace(section.str(), s);
    }
    IniSection& entries = m_sections[s];
    int v = FindValue(s, name);
    if (v < 0) {
        if (!create) return false;
        v = static_cast<int>(entries.names.size());
        entries.names.push_back(name);
        entries.values.emplace_back();
        entries.index.emplace(name.str(), v);
    }
    entries.values[v] = value;
    return true;
}
