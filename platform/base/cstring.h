// CString: the program's text type. UTF-8 bytes; lengths and positions count bytes.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// Holds its text in one std::string; every constructor turns a null pointer or a non-positive
// length or repeat count into empty text.
class CString {
public:
    CString() = default;
    CString(const char* text) : m_s(text ? text : "") {}
    // Takes exactly length bytes, embedded zero bytes included, so text must hold at least that
    // many.
    CString(const char* text, int length) : m_s(text ? std::string(text, length > 0 ? length : 0) : std::string()) {}
    CString(std::string text) : m_s(std::move(text)) {}
    CString(std::string_view text) : m_s(text) {}
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, ch) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // Indexing goes through std::string::at, so an index outside 0..length-1 throws
    // std::out_of_range rather than reading past the text.
    char GetAt(int index) const { return m_s.at(index); }
    char operator[](int index) const { return m_s.at(index); }
    void SetAt(int index, char ch) { m_s.at(index) = ch; }

    const char* GetString() const { return m_s.c_str(); }
    // The pointer lives inside this object and stays valid only until the text changes or the
    // object goes away.
    operator const char*() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    // printf-style formatting; replaces the contents.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Takes an argument list the caller has started and leaves ending it to the caller.
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Substrings clamp out-of-range arguments instead of failing.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    // Number of replacements made.
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // ASCII case only; other bytes stay as they are.
    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char ch);
    CString& TrimLeft(char ch);
    CString& TrimRight(char ch);

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    CString& operator+=(const CString& other) { m_s += other.m_s; return *this; }
    // A null pointer appends nothing, as the operator+ overloads below also treat it as empty
    // text.
    CString& operator+=(const char* other) { if (other) m_s += other; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    // Ordering is byte by byte as std::string compares; CompareNoCase gives the case-blind order.
    friend auto operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }

private:
    std::string m_s;
};
