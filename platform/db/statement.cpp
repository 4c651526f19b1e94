/*
 * Holds one prepared statement of a CDatabase and sends each failure to that connection through
 * SetError. A statement that cannot be prepared keeps a null handle, which IsValid reports to
 * callers. Values are bound by their CDbValue alternative with SQLITE_TRANSIENT, so SQLite keeps
 * its own copy and the caller's value may go away before Step. The usual order of calls is
 * construct, Bind or BindAll, then Step until SQLITE_DONE, with Reset before the statement runs
 * again.
 */
#include "platform/db/statement.h"

#include <sqlite3.h>

CStatement::CStatement(CDatabase& db, const CString& sql) : m_db(db)
{
    if (!db.IsOpen()) {
        db.SetError("the database is not open");
        return;
    }
    if (sqlite3_prepare_v2(db.GetHandle(), sql, sql.GetLength(), &m_stmt, nullptr) != SQLITE_OK) {
        db.SetError("cannot prepare \"" + sql + "\"");
        // sqlite3_finalize accepts a null handle, so this is harmless when prepare left none.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

CStatement::~CStatement() { sqlite3_finalize(m_stmt); }

bool CStatement::Bind(int index, const CDbValue& value)
{
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, index, *number);
    } else if (const auto* text = std::get_if<CString>(&value)) {
        rc = sqlite3_bind_text(m_stmt, index, text->GetString(), text->GetLength(), SQLITE_TRANSIENT);
    } else {
        const auto& bytes = std::get<CByteArray>(value);
        // An empty blob is bound as a zero-length blob, not as NULL.
        rc = sqlite3_bind_blob(m_stmt, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                               static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) m_db.SetError("cannot bind a parameter");
    return rc == SQLITE_OK;
}

bool CStatement::BindAll(const std::vector<CDbValue>& values)
{
    // A count that differs from the statement's placeholders is refused before anything is bound.
    if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(m_stmt)) {
        m_db.SetError("wrong number of parameters for \"" + CString(sqlite3_sql(m_stmt)) + "\"");
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i)
        if (!Bind(static_cast<int>(i) + 1, values[i])) return false;
    return true;
}

int CStatement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) m_db.SetError("statement failed");
    return rc;
}

void CStatement::Reset()
{
    sqlite3_reset(m_stmt);
    // Reset alone keeps the old bindings, so clearing them as well makes the next run bind again
    // from scratch.
    sqlite3_clear_bindings(m_stmt);
}
