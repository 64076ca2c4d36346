/*
 * Wraps SQLite's C API in two owners. CSqliteDb holds one connection handle and CSqliteStatement
 * holds one prepared statement made on that handle; each releases its handle in its destructor.
 * Errors are kept rather than thrown: Open stores its message in m_openMessage, and a statement
 * records failure in m_failed, for callers to read after a false return.
 */
#include "notebook/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace tabrel {

CSqliteDb::~CSqliteDb()
{
    Close();
}

// The moved-from object is left holding null, so its destructor closes nothing.
CSqliteDb::CSqliteDb(CSqliteDb&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

CSqliteDb& CSqliteDb::operator=(CSqliteDb&& other) noexcept
{
    if (this != &other) {
        Close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

bool CSqliteDb::Open(const std::string& path, bool create)
{
    Close();
    // An earlier open error is dropped here, so that after a successful Open, LastMessage reports
    // the live connection's errors.
    m_openMessage.clear();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails; that handle carries the
        // detailed message and must still be closed. With no handle, only the generic text for the
        // code is available.
        m_openMessage = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Turns on extended result codes, so LastCode returns the detailed variants of codes such as
    // SQLITE_BUSY.
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

void CSqliteDb::Close()
{
    if (m_db) {
        // close_v2 defers the real close until every statement of the connection is finalized, so
        // a statement destroyed after Close is still finalized correctly.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool CSqliteDb::IsReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

void CSqliteDb::SetBusyTimeout(int milliseconds)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

bool CSqliteDb::Exec(const char* sql)
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<std::int64_t> CSqliteDb::QueryInt(const char* sql)
{
    CSqliteStatement stmt(*this, sql);
    if (!stmt || !stmt.Step())
        return std::nullopt;
    return stmt.ColumnInt(0);
}

int CSqliteDb::LastCode() const
{
    // With no connection, a failure is reported as SQLITE_CANTOPEN.
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
}

std::string CSqliteDb::LastMessage() const
{
    // A failed Open's message takes precedence until the next Open clears it.
    if (!m_openMessage.empty())
        return m_openMessage;
    return m_db ? sqlite3_errmsg(m_db) : std::string();
}

CSqliteStatement::CSqliteStatement(CSqliteDb& db, const char* sql)
{
    // Finalizing a null statement does nothing, so this cleanup works whichever step failed.
    if (!db.Handle() || sqlite3_prepare_v2(db.Handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_failed = true;
    }
}

CSqliteStatement::~CSqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void CSqliteStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text may go away as soon as Bind
    // returns.
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void CSqliteStatement::Bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void CSqliteStatement::BindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

bool CSqliteStatement::Step()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is a normal end; any other code, such as busy or a constraint, marks the
    // statement failed.
    m_failed = rc != SQLITE_DONE;
    return false;
}

bool CSqliteStatement::Run()
{
    // Rows are discarded; only the failure flag from the final Step matters.
    while (Step()) {
    }
    return !m_failed;
}

void CSqliteStatement::Reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // After a reset the failure flag is cleared, except for a statement that was never prepared.
    m_failed = m_stmt == nullptr;
}

std::int64_t CSqliteStatement::ColumnInt(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

std::string CSqliteStatement::ColumnText(int index) const
{
    const auto* text = sqlite3_column_text(m_stmt, index);
    // The length is read after the text pointer, the order in which SQLite's byte count matches
    // the returned UTF-8 text; a NULL column yields an empty string.
    const int size = sqlite3_column_bytes(m_stmt, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

bool CSqliteStatement::ColumnIsNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

}  // namespace tabrel
