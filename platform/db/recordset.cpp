/*
 * Keeps a list of rowids taken at Open and reads each current row by its rowid through a new
 * statement, so moves work by index into that list. DoFieldExchange is run in one of four modes:
 * Columns to build the column lists, Load to fill the members, SetDefault for AddNew, and Store
 * for Update. Rows deleted through the recordset keep their slot, marked kDeleted, so indices
 * never shift; moves skip them. Every failure returns false and leaves a message in m_strError,
 * taken from the connection or prefixed with its path.
 */
#include "platform/db/recordset.h"

#include "platform/db/statement.h"

#include <climits>
#include <sqlite3.h>

CRecordset::CRecordset(CDatabase* database) : m_pDatabase(database) {}

CRecordset::~CRecordset() { Close(); }

namespace {
// Marks a slot whose row was deleted through this recordset, so the indices of later rows stay
// unchanged.
constexpr std::int64_t kDeleted = INT64_MIN;
}

const CString& CRecordset::GetLastError() const { return m_strError; }

bool CRecordset::DbFail()
{
    // The connection's message already names the file.
    m_strError = m_pDatabase ? m_pDatabase->GetLastError() : CString("no database");
    return false;
}

bool CRecordset::Fail(const CString& what)
{
    m_strError = m_pDatabase ? m_pDatabase->GetPath() + ": " + what : what;
    return false;
}

std::vector<CString> CRecordset::Columns()
{
    CFieldExchange fx(CFieldExchange::Columns);
    DoFieldExchange(fx);
    // The names come back in the order DoFieldExchange binds them, which is also the order Load
    // reads and Store writes.
    return fx.m_columns;
}

CString CRecordset::ColumnList(const char* suffix)
{
    CString list;
    // Quotes each name and puts suffix after it: for columns name and age with suffix " = ?", this
    // gives "name" = ?, "age" = ?.
    for (const CString& column : Columns()) list += (list.IsEmpty() ? "\"" : ", \"") + column + "\"" + suffix;
    return list;
}

bool CRecordset::Open()
{
    // Close clears the keys left from an earlier Open and releases any connection this recordset
    // owns.
    Close();
    m_strError.Empty();
    if (!m_pDatabase) {
        m_ownDatabase = std::make_unique<CDatabase>();
        // An own connection creates a missing file and runs the schema, so the table exists before
        // the probe below.
        if (!m_ownDatabase->Open(GetDefaultDBName(), GetDefaultSchema())) {
            m_strError = m_ownDatabase->GetLastError();
            m_ownDatabase.reset();
            return false;
        }
        m_pDatabase = m_ownDatabase.get();
    }
    // A table without the bound columns is refused now, not at its first row.
    const CString columns = ColumnList();
    if (!columns.IsEmpty()) {
        const CStatement probe(*m_pDatabase, "SELECT " + columns + " FROM \"" + GetDefaultSQL() + "\" LIMIT 0");
        if (!probe.IsValid()) return DbFail();
    }
    CString sql = "SELECT rowid FROM \"" + GetDefaultSQL() + "\"";
    // The filter is pasted into the SQL text as written, and its values are bound to its
    // placeholders; BindAll refuses a count that does not match them.
    if (!m_strFilter.IsEmpty()) sql += " WHERE " + m_strFilter;
    sql += " ORDER BY rowid";
    CStatement query(*m_pDatabase, sql);
    if (!query.IsValid() || !query.BindAll(m_filterParams)) return DbFail();
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) m_keys.push_back(sqlite3_column_int64(query.Handle(), 0));
    // A failed step discards the keys read so far, so the recordset stays closed and empty.
    if (rc != SQLITE_DONE) {
        m_keys.clear();
        return DbFail();
    }
    m_bOpen = true;
    m_nCurrent = -1;
    // With no matching rows, Open succeeds at position -1, and both IsBOF and IsEOF are true.
    return m_keys.empty() ? true : MoveFirst();
}

void CRecordset::Close()
{
    m_keys.clear();
    m_nCurrent = -1;
    m_bOpen = false;
    m_editMode = None;
    // Only a connection this recordset made is released; a connection that was passed in stays set
    // for the next Open.
    if (m_ownDatabase) {
        m_ownDatabase.reset();
        m_pDatabase = nullptr;
    }
}

bool CRecordset::IsBOF() const { return m_nCurrent < 0 || GetRecordCount() == 0; }

bool CRecordset::IsEOF() const
{
    // With no live rows, both IsBOF and IsEOF hold, whatever m_nCurrent is.
    return m_nCurrent >= static_cast<long>(m_keys.size()) || GetRecordCount() == 0;
}

long CRecordset::GetRecordCount() const
{
    long count = 0;
    // Counts the live keys on each call, so IsBOF and IsEOF scan the whole list.
    for (const auto key : m_keys) count += key != kDeleted;
    return count;
}

// Goes to the first live row at index or beyond it in the direction of step.
bool CRecordset::Seek(long index, int step)
{
    if (!m_bOpen) return Fail("the recordset is not open");
    // Any move abandons a pending AddNew or Edit.
    m_editMode = None;
    const long size = static_cast<long>(m_keys.size());
    while (index >= 0 && index < size && m_keys[index] == kDeleted) index += step;
    // Positions past either end clamp to -1 or size(); there the members keep the last loaded
    // values.
    m_nCurrent = index < 0 ? -1 : index >= size ? size : index;
    if (m_nCurrent < 0 || m_nCurrent >= size) return true;
    return LoadCurrent();
}

bool CRecordset::MoveFirst() { return Seek(0, 1); }
bool CRecordset::MoveLast() { return Seek(static_cast<long>(m_keys.size()) - 1, -1); }
bool CRecordset::MoveNext() { return Seek(m_nCurrent + 1, 1); }
bool CRecordset::MovePrev() { return Seek(m_nCurrent - 1, -1); }

// Counts only live rows: with keys [1, deleted, 3, 4] at index 0, Move(2) skips index 1 and lands
// on index 3. Move(0) reloads the current row, or moves forward when that row is deleted.
bool CRecordset::Move(long rows)
{
    if (!m_bOpen) return Fail("the recordset is not open");
    const int step = rows < 0 ? -1 : 1;
    long index = m_nCurrent;
    for (long done = 0; done != rows; done += step) {
        index += step;
        while (index >= 0 && index < static_cast<long>(m_keys.size()) && m_keys[index] == kDeleted) index += step;
        // Running off either end stops the count; Seek then clamps the index.
        if (index < 0 || index >= static_cast<long>(m_keys.size())) break;
    }
    return Seek(index, step);
}

bool CRecordset::LoadCurrent()
{
    CStatement row(*m_pDatabase, "SELECT " + ColumnList() + " FROM \"" + GetDefaultSQL() + "\" WHERE rowid = ?");
    if (!row.IsValid() || !row.Bind(1, m_keys[m_nCurrent])) return DbFail();
    const int rc = row.Step();
    // The rowid came from Open's snapshot, so a missing row means it was deleted after Open.
    if (rc == SQLITE_DONE) return Fail("the current row was deleted by another connection");
    if (rc != SQLITE_ROW) return DbFail();
    // The statement selects the columns in ColumnList's order, which is the order in which the
    // Load calls take them.
    CFieldExchange fx(CFieldExchange::Load, row.Handle());
    DoFieldExchange(fx);
    return true;
}

bool CRecordset::AddNew()
{
    if (!m_bOpen) return Fail("the recordset is not open");
    CFieldExchange fx(CFieldExchange::SetDefault);
    DoFieldExchange(fx);
    m_editMode = Adding;
    return true;
}

bool CRecordset::Edit()
{
    // Edit only marks the mode; the members already hold the current row, and Update writes them.
    if (IsBOF() || IsEOF() || m_keys[m_nCurrent] == kDeleted) return Fail("no current row to edit");
    m_editMode = Editing;
    return true;
}

bool CRecordset::Update()
{
    if (m_editMode == None) return Fail("Update without AddNew or Edit");
    const EditMode mode = m_editMode;
    // The mode is cleared before anything can fail, so a failed Update needs a new AddNew or Edit.
    m_editMode = None;
    CFieldExchange fx(CFieldExchange::Store);
    DoFieldExchange(fx);
    // A refused value stops the write before any SQL runs.
    if (!fx.m_strError.IsEmpty()) return Fail(fx.m_strError);
    const CString table = "\"" + GetDefaultSQL() + "\"";
    CString sql;
    if (mode == Adding) {
        CString marks;
        // One placeholder per stored value, e.g. three values give "?, ?, ?".
        for (size_t i = 0; i < fx.m_values.size(); ++i) marks += i ? ", ?" : "?";
        sql = "INSERT INTO " + table + " (" + ColumnList() + ") VALUES (" + marks + ")";
    } else {
        sql = "UPDATE " + table + " SET " + ColumnList(" = ?") + " WHERE rowid = ?";
        // The rowid is appended last, where it fills the placeholder after WHERE.
        fx.m_values.emplace_back(m_keys[m_nCurrent]);
    }
    if (!m_pDatabase->Execute(sql, fx.m_values)) return DbFail();
    if (mode == Adding) {
        // The new row joins the end of the keys and becomes current, even when it would not match
        // m_strFilter.
        m_keys.push_back(sqlite3_last_insert_rowid(m_pDatabase->GetHandle()));
        m_nCurrent = static_cast<long>(m_keys.size()) - 1;
    }
    return true;
}

bool CRecordset::Delete()
{
    if (IsBOF() || IsEOF() || m_keys[m_nCurrent] == kDeleted) return Fail("no current row to delete");
    if (!m_pDatabase->Execute("DELETE FROM \"" + GetDefaultSQL() + "\" WHERE rowid = ?", {m_keys[m_nCurrent]}))
        return DbFail();
    // The slot is marked, not removed, so the position stays until the next move skips it.
    m_keys[m_nCurrent] = kDeleted;
    return true;
}
