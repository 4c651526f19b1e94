// CRecordset: the rows of one table, optionally narrowed by a filter, in the
// order they were added (rowid order). Open takes the keys of the matching rows;
// each move reads the current row into the members that DoFieldExchange binds.
// Rows added through the recordset join its end; deleted rows are skipped.
//
// A recordset built without a database opens a connection of its own to
// GetDefaultDBName(), creating the file and its tables when missing; pass a
// database to share its connection and transaction.
#pragma once

#include "platform/db/database.h"
#include "platform/db/fieldexchange.h"

#include <memory>

class CRecordset {
public:
    explicit CRecordset(CDatabase* database = nullptr);
    virtual ~CRecordset();
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // Path of the database file, and the statements that create its tables.
    virtual CString GetDefaultDBName() const = 0;
    virtual std::vector<CString> GetDefaultSchema() const = 0;
    // The table name.
    virtual CString GetDefaultSQL() const = 0;
    virtual void DoFieldExchange(CFieldExchange& fx) = 0;

    // SQL condition with "?" placeholders and the values bound to them, e.g.
    // m_strFilter = "name = ? COLLATE UNICODE_NOCASE", m_filterParams = {name}.
    CString m_strFilter;
    std::vector<CDbValue> m_filterParams;

    // Positions on the first row, when there is one.
    bool Open();
    void Close();
    bool IsOpen() const { return m_bOpen; }

    bool IsBOF() const;
    bool IsEOF() const;
    bool MoveFirst();
    bool MoveNext();
    bool MovePrev();
    bool MoveLast();
    // Moves rows forward (or back, when negative) from the current row.
    bool Move(long rows);
    long GetRecordCount() const;

    // AddNew resets the members; Edit keeps them. Update writes them (a new row
    // is added at the end and becomes the current row).
    bool AddNew();
    bool Edit();
    bool Update();
    void CancelUpdate() { m_editMode = None; }
    // Deletes the current row; the position stays until the next move.
    bool Delete();

    CDatabase* GetDatabase() const { return m_pDatabase; }
    const CString& GetLastError() const;


private:
    enum EditMode { None, Adding, Editing };

    bool LoadCurrent();
    bool Seek(long index, int step);
    bool Fail(const CString& what);
    bool DbFail();
    std::vector<CString> Columns();
    CString ColumnList(const char* suffix = "");

    CDatabase* m_pDatabase;
    std::unique_ptr<CDatabase> m_ownDatabase;
    std::vector<std::int64_t> m_keys;  // rowids of the rows, in order; deleted ones are marked
    long m_nCurrent = -1;              // -1 before the first row, size() after the last
    bool m_bOpen = false;
    EditMode m_editMode = None;
    CString m_strError;
};
