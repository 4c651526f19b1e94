/*
 * Manages one SQLite connection: Open makes sure the file exists with owner-only permission, opens
 * it without creating it, configures it and runs the schema statements, closing again on any
 * failure. A flag tracks the open transaction so that Close rolls it back; error texts start with
 * the database path.
 */
#include "platform/db/database.h"

#include "platform/db/statement.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Busy connections of other windows or threads are waited for, not failed on.
constexpr int kBusyTimeoutMs = 5000;

int CompareUnicodeNoCase(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    // Compares as QString ignoring case, so letters beyond ASCII fold too, which SQLite's built-in
    // NOCASE does not do.
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lengthA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lengthB);
    return sa.compare(sb, Qt::CaseInsensitive);
}

bool CreatePrivateFile(const CString& path, CString& error)
{
    // O_EXCL makes an existing file fail with EEXIST, which counts as success and leaves its
    // permissions as they are; mode 0600 applies only to a new file.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return true;
    error = "cannot create " + path + ": " + strerror(errno);
    return false;
}

}  // namespace

CDatabase::~CDatabase() { Close(); }

void CDatabase::SetError(const CString& what)
{
    m_strError = m_path + ": " + what;
    // The SQLite message is added only when the connection's last call failed.
    if (m_db && sqlite3_errcode(m_db) != SQLITE_OK) m_strError += CString(" (") + sqlite3_errmsg(m_db) + ")";
}

bool CDatabase::Open(const CString& path, const std::vector<CString>& schema)
{
    Close();
    m_path = path;
    CString error;
    if (!CreatePrivateFile(path, error)) {
        m_strError = error;
        return false;
    }
    if (sqlite3_open_v2(path, &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        SetError("cannot open the database");
        // sqlite3_open_v2 can hand back a connection even when it fails, so Close releases it.
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A quoted name that is no column is an error, never a text literal: a
    // table of another schema must fail, not yield its column names as values.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_create_collation_v2(m_db, "UNICODE_NOCASE", SQLITE_UTF8, nullptr, CompareUnicodeNoCase, nullptr);
    for (const CString& statement : schema) {
        if (!Execute(statement)) {
            Close();
            return false;
        }
    }
    return true;
}

void CDatabase::Close()
{
    if (!m_db) return;
    if (m_bInTrans) Rollback();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool CDatabase::BeginTrans()
{
    if (m_bInTrans) {
        SetError("a transaction is already open");
        return false;
    }
    // IMMEDIATE takes the write lock at the start, so a competing writer is met here, under the
    // busy timeout, rather than halfway through.
    m_bInTrans = Execute("BEGIN IMMEDIATE");
    return m_bInTrans;
}

bool CDatabase::CommitTrans()
{
    if (!m_bInTrans) {
        SetError("no transaction to commit");
        return false;
    }
    if (!Execute("COMMIT")) return false;  // still open: the caller rolls back
    m_bInTrans = false;
    return true;
}

void CDatabase::Rollback()
{
    if (!m_bInTrans) return;
    if (m_db) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_bInTrans = false;
}

bool CDatabase::Execute(const CString& sql, const std::vector<CDbValue>& params)
{
    CStatement statement(*this, sql);
    if (!statement.IsValid() || !statement.BindAll(params)) return false;
    while (true) {
        // Rows a statement returns are stepped over and dropped; any code but a row or done is a
        // failure.
        const int rc = statement.Step();
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) return false;
    }
}

bool CDbTransaction::Commit()
{
    // A failed commit leaves this object active and the transaction open.
    if (!m_bActive || !m_db.CommitTrans()) return false;
    m_bActive = false;
    return true;
}
