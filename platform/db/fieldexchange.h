// Field exchange between a recordset's members and its table's columns. A
// recordset's DoFieldExchange calls one RFX_ function per bound column, in
// column order; the same list serves to name, read, write and reset them.
#pragma once

#include "platform/db/database.h"

#include <cstdint>

struct sqlite3_stmt;

class CFieldExchange {
public:
    enum Operation { Columns, Load, Store, SetDefault };

    explicit CFieldExchange(Operation op, sqlite3_stmt* row = nullptr) : m_op(op), m_row(row) {}

    Operation GetOperation() const { return m_op; }

    // Columns
    std::vector<CString> m_columns;
    // Store: the values in column order; the first refusal is kept.
    std::vector<CDbValue> m_values;
    CString m_strError;

    // Load: the next column of the current row.
    sqlite3_stmt* Row() const { return m_row; }
    int NextColumn() { return m_nColumn++; }

private:
    Operation m_op;
    sqlite3_stmt* m_row;
    int m_nColumn = 0;
};

// Text of at most maxLength characters (not bytes); a longer value is refused on
// update. A NULL column reads as empty.
void RFX_Text(CFieldExchange& fx, const char* column, CString& value, int maxLength = 255);
// A 32-bit signed integer column.
void RFX_Long(CFieldExchange& fx, const char* column, std::int32_t& value);
// Bytes; maxLength 0 means no limit.
void RFX_Binary(CFieldExchange& fx, const char* column, CByteArray& value, int maxLength = 0);

// Number of Unicode characters of UTF-8 text.
int Utf8Length(const CString& text);
