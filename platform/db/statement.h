// A prepared statement of one connection; failures are recorded in the connection.
// Private to the database layer.
#pragma once

#include "platform/db/database.h"

struct sqlite3_stmt;

class CStatement {
public:
    CStatement(CDatabase& db, const CString& sql);
    ~CStatement();
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    bool Bind(int index, const CDbValue& value);  // index from 1
    bool BindAll(const std::vector<CDbValue>& values);
    int Step();  // SQLITE_ROW, SQLITE_DONE or an error (recorded)
    void Reset();

    sqlite3_stmt* Handle() const { return m_stmt; }

private:
    CDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
