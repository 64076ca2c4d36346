#pragma once
// A small owner of SQLite's C API objects: a connection and its prepared
// statements, closed and finalized when they go out of scope. Failures are
// reported by return values, never thrown.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tabrel {

class CSqliteStatement;

/// One SQLite connection.
class CSqliteDb {
public:
    CSqliteDb() = default;
    ~CSqliteDb();
    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;
    CSqliteDb(CSqliteDb&& other) noexcept;
    CSqliteDb& operator=(CSqliteDb&& other) noexcept;

    /// Opens (`create`: and creates when absent) the database file `path`
    /// for reading and writing. False, with the connection closed and the
    /// reason in LastMessage(), when it cannot be opened.
    bool Open(const std::string& path, bool create);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    /// True when the file could only be opened for reading.
    bool IsReadOnly() const;

    /// How long a statement waits for another connection's lock.
    void SetBusyTimeout(int milliseconds);
    /// Runs one or more statements that return no rows of interest.
    bool Exec(const char* sql);
    /// The first column of the first row of `sql`, or nothing on failure.
    std::optional<std::int64_t> QueryInt(const char* sql);
    /// The SQLite result code and message of the last failure.
    int LastCode() const;
    std::string LastMessage() const;

    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::string m_openMessage;
};

/// One prepared statement of a connection.
class CSqliteStatement {
public:
    CSqliteStatement(CSqliteDb& db, const char* sql);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    /// False when the statement could not be prepared.
    explicit operator bool() const { return m_stmt != nullptr; }

    // Parameters count from 1, as SQLite's do.
    void Bind(int index, std::string_view text);
    void Bind(int index, std::int64_t value);
    void BindNull(int index);

    /// Steps once: true while a row is ready; false at the end or on failure
    /// (Failed() tells them apart).
    bool Step();
    bool Failed() const { return m_failed; }
    /// Runs the statement to its end; false on failure.
    bool Run();
    void Reset();

    std::int64_t ColumnInt(int index) const;
    std::string ColumnText(int index) const;
    bool ColumnIsNull(int index) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
};

}  // namespace tabrel
