// CIniParser: reads the update list autoupdate.txt, an INI-like text of
// sections with name=value lines, and answers lookups by section and name.
// Every non-empty line is either a section line or a value line; nothing is
// rejected. Names compare byte for byte, case-sensitively.
#pragma once

#include "platform/base/cstring.h"

#include <string>
#include <unordered_map>
#include <vector>

struct IniSection {
    std::vector<CString> values;
    std::vector<CString> names;  // parallel to values, in order of first appearance
    std::unordered_map<std::string, int> index;  // name -> position
};

class CIniParser {
public:
    explicit CIniParser(const CString& path) : m_path(path) {}

    // Adds the file's entries to what the parser holds; true when the file was
    // read to its end. A missing file returns false and sets no error text.
    bool Load();

    // The value, or empty when the section or name is missing (see m_lastError).
    CString GetValue(const CString& section, const CString& name);
    // The value read as atoi reads it, saturated at the limits of int.
    int GetValueInt(const CString& section, const CString& name);
    // With create, missing sections and names are appended; without, a missing
    // one returns false and changes nothing.
    bool SetValue(const CString& section, const CString& name, const CString& value, bool create);

    int FindKey(const CString& section) const;
    int FindValue(int section, const CString& name) const;

    const CString& GetLastError() const { return m_lastError; }

    // Longest line kept; a longer one continues as the next line.
    static constexpr int kMaxLine = 2047;

private:
    // Splits one line and stores it under the current section.
    void ReadLine(const std::string& line, CString& section);

    CString m_path;
    std::vector<IniSection> m_sections;  // parallel to m_sectionNames
    std::vector<CString> m_sectionNames;
    std::unordered_map<std::string, int> m_sectionIndex;
    CString m_lastError;
};

// atoi's reading (leading blanks, a sign, the leading digits; 0 without any)
// with the result held at INT_MIN or INT_MAX instead of overflowing.
int SaturatingAtoi(const CString& text);
