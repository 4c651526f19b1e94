// CDatabase: one connection to an SQLite database file. Files are created with
// mode 0600 and get their tables from a schema of idempotent statements; every
// connection knows the collation UNICODE_NOCASE (Unicode case-insensitive).
#pragma once

#include "platform/base/cstring.h"

#include <cstdint>
#include <variant>
#include <vector>

struct sqlite3;

using CByteArray = std::vector<std::uint8_t>;
// A bound SQL parameter. Values are always bound, never spliced into SQL text.
using CDbValue = std::variant<std::int64_t, CString, CByteArray>;

class CDatabase {
public:
    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Creates a missing file (and nothing else: the folder must exist), then runs
    // each schema statement, e.g. "CREATE TABLE IF NOT EXISTS ...".
    bool Open(const CString& path, const std::vector<CString>& schema = {});
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const CString& GetPath() const { return m_path; }

    // BEGIN IMMEDIATE: the write lock is taken at once, so a transaction that
    // started never fails half-way for want of it.
    bool BeginTrans();
    bool CommitTrans();
    void Rollback();
    bool InTransaction() const { return m_bInTrans; }

    bool Execute(const CString& sql, const std::vector<CDbValue>& params = {});

    // Error text of the last failed call, naming the file.
    const CString& GetLastError() const { return m_strError; }
    void SetError(const CString& what);

    sqlite3* GetHandle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    CString m_path;
    CString m_strError;
    bool m_bInTrans = false;
};

// Rolls back unless committed: every early return of an operation undoes it.
class CDbTransaction {
public:
    explicit CDbTransaction(CDatabase& db) : m_db(db), m_bActive(db.BeginTrans()) {}
    ~CDbTransaction() { if (m_bActive) m_db.Rollback(); }
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    bool IsActive() const { return m_bActive; }
    bool Commit();

private:
    CDatabase& m_db;
    bool m_bActive;
};
