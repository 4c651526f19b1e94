/*
 * Binds a recordset's members to columns by position through the RFX_ functions below. Each
 * function does one thing per operation: it appends its column name, resets its member, reads the
 * next column of the current row, or appends its member's value for writing. NextColumn advances
 * once per Load call, so the order of calls in DoFieldExchange fixes which column each member
 * reads. The first refusal is kept in m_strError, but every value is still appended, so the value
 * list always stays in step with the column list.
 */
#include "platform/db/fieldexchange.h"

#include <sqlite3.h>

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character counts
// once: "héllo" is 6 bytes and gives 5.
int Utf8Length(const CString& text)
{
    int count = 0;
    for (const char ch : text.view())
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
    return count;
}

namespace {

void Refuse(CFieldExchange& fx, const char* column, const CString& why)
{
    // Only the first refusal is kept, e.g. "column name: text longer than 3 characters".
    if (fx.m_strError.IsEmpty()) fx.m_strError = CString("column ") + column + ": " + why;
}

}  // namespace

void RFX_Text(CFieldExchange& fx, const char* column, CString& value, int maxLength)
{
    switch (fx.GetOperation()) {
    case CFieldExchange::Columns: fx.m_columns.emplace_back(column); break;
    case CFieldExchange::SetDefault: value.Empty(); break;
    case CFieldExchange::Load: {
        const int i = fx.NextColumn();
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(fx.Row(), i));
        value = CString(text, sqlite3_column_bytes(fx.Row(), i));
        break;
    }
    case CFieldExchange::Store:
        // The limit counts characters, not bytes: with maxLength 3, "abcd" is refused but the
        // 6-byte "ééé" passes.
        if (Utf8Length(value) > maxLength) {
            CString why;
            why.Format("text longer than %d characters", maxLength);
            Refuse(fx, column, why);
        }
        // A refused value is still appended so the values keep their column positions; Update
        // checks m_strError before it uses them.
        fx.m_values.emplace_back(value);
        break;
    }
}

void RFX_Long(CFieldExchange& fx, const char* column, std::int32_t& value)
{
    switch (fx.GetOperation()) {
    case CFieldExchange::Columns: fx.m_columns.emplace_back(column); break;
    case CFieldExchange::SetDefault: value = 0; break;
    case CFieldExchange::Load: value = sqlite3_column_int(fx.Row(), fx.NextColumn()); break;
    // Widened to 64 bits because CDbValue holds integers only as std::int64_t.
    case CFieldExchange::Store: fx.m_values.emplace_back(static_cast<std::int64_t>(value)); break;
    }
}

void RFX_Binary(CFieldExchange& fx, const char* column, CByteArray& value, int maxLength)
{
    switch (fx.GetOperation()) {
    case CFieldExchange::Columns: fx.m_columns.emplace_back(column); break;
    case CFieldExchange::SetDefault: value.clear(); break;
    case CFieldExchange::Load: {
        const int i = fx.NextColumn();
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(fx.Row(), i));
        value.assign(bytes, bytes + sqlite3_column_bytes(fx.Row(), i));
        break;
    }
    case CFieldExchange::Store:
        // A maxLength of 0 or below disables the check.
        if (maxLength > 0 && static_cast<int>(value.size()) > maxLength) Refuse(fx, column, "value too long");
        fx.m_values.emplace_back(value);
        break;
    }
}
