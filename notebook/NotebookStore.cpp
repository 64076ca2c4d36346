/*
 * Keeps the vocabulary notebook in an SQLite database. Open creates or opens the file, retries
 * refusals caused by a busy lock, then checks and migrates the schema. Record converts CP932 input
 * to UTF-8 and, in one write transaction, upserts the text and the word and adds a lookup row.
 * Words gives each word with its latest sentence, Sentences gives a word's lookups, and
 * WordsToMark converts words back to CP932. A failed open leaves the database closed.
 */
#include "notebook/NotebookStore.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <sqlite3.h>

#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "text/Cp932Text.h"

namespace tabrel {

namespace {

// Each step takes the schema from version i to i + 1.
const char* const kMigrations[] = {
    "CREATE TABLE texts("
    "  id INTEGER PRIMARY KEY,"
    "  path TEXT NOT NULL UNIQUE,"
    "  title TEXT NOT NULL);"
    "CREATE TABLE words("
    "  id INTEGER PRIMARY KEY,"
    "  word TEXT NOT NULL UNIQUE,"
    "  meaning TEXT NOT NULL DEFAULT '',"
    "  status INTEGER NOT NULL DEFAULT 0 CHECK(status IN (0, 1, 2)),"
    "  count INTEGER NOT NULL DEFAULT 0,"
    "  first_time INTEGER NOT NULL,"
    "  last_time INTEGER NOT NULL);"
    "CREATE TABLE lookups("
    "  id INTEGER PRIMARY KEY,"
    "  word_id INTEGER NOT NULL REFERENCES words(id) ON DELETE CASCADE,"
    "  text_id INTEGER REFERENCES texts(id) ON DELETE SET NULL,"
    "  written TEXT NOT NULL,"
    "  sentence TEXT NOT NULL,"
    "  word_offset INTEGER NOT NULL,"
    "  word_length INTEGER NOT NULL,"
    "  line INTEGER NOT NULL,"
    "  time INTEGER NOT NULL,"
    "  origin TEXT NOT NULL CHECK(origin IN ('text', 'dictionary')));"
    "CREATE INDEX lookups_by_word ON lookups(word_id, time);",
};
// Adding a migration step means raising kSchemaVersion with it, or this assert fails. Migrate runs
// the steps from the stored version on and then writes kSchemaVersion as user_version.
static_assert(std::size(kMigrations) == CNotebookStore::kSchemaVersion);

// How long SQLite waits on a lock held by another connection before reporting busy.
constexpr int kBusyTimeoutMs = 10000;

std::string Utf8(std::string_view cp932)
{
    return Cp932ToUtf8(cp932);
}

// A meaning line as stored: no ESC bytes (the pane's highlight marks), no
// line end.
std::string MeaningText(std::string_view line)
{
    // ESC, CR and LF bytes are dropped while the text is still CP932, before the conversion to
    // UTF-8.
    std::string out;
    for (char c : line) {
        if (c != '\x1b' && c != '\r' && c != '\n')
            out += c;
    }
    return Utf8(out);
}

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string_view OriginName(LookUpOrigin origin)
{
    return origin == LookUpOrigin::Dictionary ? "dictionary" : "text";
}

// Rolls back unless committed.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so a second writer waits or fails at the start
    // rather than at its first write. m_open records whether it succeeded.
    explicit Transaction(CSqliteDb& db) : m_db(db), m_open(db.Exec("BEGIN IMMEDIATE")) {}
    ~Transaction()
    {
        if (m_open)
            m_db.Exec("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    explicit operator bool() const { return m_open; }
    // m_open is cleared only after COMMIT succeeds, so a failed commit still rolls back in the
    // destructor.
    bool Commit()
    {
        if (!m_open || !m_db.Exec("COMMIT"))
            return false;
        m_open = false;
        return true;
    }

private:
    CSqliteDb& m_db;
    bool m_open;
};

}  // namespace

std::string_view WordStatusName(WordStatus status)
{
    switch (status) {
    case WordStatus::New:
        return "new";
    case WordStatus::Learning:
        return "learning";
    case WordStatus::Known:
        return "known";
    }
    // Reached for a value outside the three cases, such as an out-of-range integer cast to
    // WordStatus.
    return "new";
}

std::string CNotebookStore::DefaultPath()
{
    return GetApplicationDataPath() + "notebook.sqlite3";
}

Error CNotebookStore::Fail(ErrorCode code, const std::string& path)
{
    // The code is read before Close, which would lose it. Masking with 0xff maps extended result
    // codes to their primary code, so every busy variant counts.
    m_bFailedBusy = m_db.IsOpen() && (m_db.LastCode() & 0xff) == SQLITE_BUSY;
    m_db.Close();
    return Error{code, path};
}

Error CNotebookStore::Open(const std::string& path)
{
    m_db.Close();
    m_path = path;
    std::error_code ec;
    // A directory at the path fails at once. The parent folder is created when missing, and a
    // failure there is left to the open that follows.
    if (std::filesystem::is_directory(path, ec))
        return Fail(ErrorCode::NotebookUnavailable, path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    // Two readers opening a new notebook at once: one may find the file
    // locked while the other turns on write-ahead logging, a step SQLite's
    // busy timeout does not wait for. Such a refusal is tried again.
    Error error;
    // Up to 50 tries 20 ms apart, about one second in all, and only while the failure was a busy
    // refusal; any other result returns at once.
    for (int attempt = 0; attempt < 50; ++attempt) {
        error = OpenOnce(path);
        if (!error || !m_bFailedBusy)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return error;
}

Error CNotebookStore::OpenOnce(const std::string& path)
{
    if (!m_db.Open(path, true))
        return Fail(ErrorCode::NotebookUnavailable, path);
    m_db.SetBusyTimeout(kBusyTimeoutMs);
    // Reading the schema version reads the header: a file that is not a
    // database fails here, before anything is written to it.
    const auto version = m_db.QueryInt("PRAGMA user_version");
    if (!version)
        return Fail(ErrorCode::NotebookUnavailable, path);
    // This test comes before the read-only one, so a newer file is reported as NotebookNewer even
    // when it is also read-only.
    if (*version > kSchemaVersion)
        return Fail(ErrorCode::NotebookNewer, path);
    if (m_db.IsReadOnly())
        return Fail(ErrorCode::NotebookUnavailable, path);
    // Version 0 is a new or empty file, which has nothing to check.
    if (*version > 0) {
        CSqliteStatement check(m_db, "PRAGMA quick_check");
        if (!check.Step() || check.ColumnText(0) != "ok")
            return Fail(ErrorCode::NotebookUnavailable, path);
    }
    // foreign_keys has to be set on every connection; without it, deleting a word would not
    // cascade to its lookups.
    if (!m_db.Exec("PRAGMA journal_mode=WAL") || !m_db.Exec("PRAGMA synchronous=NORMAL") ||
        !m_db.Exec("PRAGMA foreign_keys=ON") || !Migrate())
        return Fail(ErrorCode::NotebookUnavailable, path);
    return {};
}

bool CNotebookStore::Migrate()
{
    Transaction transaction(m_db);
    if (!transaction)
        return false;
    // Read again inside the transaction: another reader may have migrated.
    const auto version = m_db.QueryInt("PRAGMA user_version");
    if (!version || *version > kSchemaVersion)
        return false;
    // Only the missing steps run: from version 0 every step runs, and from the current version
    // none. user_version is still written and committed either way.
    for (auto step = static_cast<std::size_t>(*version); step < std::size(kMigrations); ++step) {
        if (!m_db.Exec(kMigrations[step]))
            return false;
    }
    const std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    return m_db.Exec(setVersion.c_str()) && transaction.Commit();
}

int CNotebookStore::SchemaVersion()
{
    return static_cast<int>(m_db.QueryInt("PRAGMA user_version").value_or(-1));
}

Error CNotebookStore::Record(const NotebookLookUp& lookUp)
{
    const std::string word = Utf8(LowerCp932(lookUp.word));
    if (word.empty())
        return {};
    if (!m_db.IsOpen())
        return Error{ErrorCode::NotebookUnavailable, m_path};
    const Error failed{ErrorCode::NotebookWrite, m_path};
    const std::int64_t time = lookUp.time != 0 ? lookUp.time : Now();
    // The word's place in the sentence, counted in UTF-8 bytes.
    const std::size_t offset = std::min(lookUp.offset, lookUp.sentence.size());
    const std::size_t length = std::min(lookUp.length, lookUp.sentence.size() - offset);
    // Offset and length are clamped in the input's CP932 bytes, then measured again after
    // conversion. Two CP932 kanji (4 bytes) before the word become 6 UTF-8 bytes, so word_offset
    // is stored as 6.
    const std::string before = Utf8(std::string_view(lookUp.sentence).substr(0, offset));
    const std::string written = Utf8(std::string_view(lookUp.sentence).substr(offset, length));

    // Every early return below rolls back through the destructor, so a failure leaves none of this
    // lookup's rows behind.
    Transaction transaction(m_db);
    if (!transaction)
        return failed;
    std::int64_t textId = 0;
    // With no text path, no texts row is touched and text_id is stored as NULL.
    if (!lookUp.textPath.empty()) {
        // Inserting an existing path only updates its title, and RETURNING gives the row's id in
        // both cases. The id is read from the row Step returns, and Run's result is checked before
        // going on.
        CSqliteStatement text(m_db,
                              "INSERT INTO texts(path, title) VALUES(?1, ?2) "
                              "ON CONFLICT(path) DO UPDATE SET title = excluded.title RETURNING id");
        text.Bind(1, lookUp.textPath);
        text.Bind(2, Utf8(lookUp.textTitle));
        if (!text.Step())
            return failed;
        textId = text.ColumnInt(0);
        if (!text.Run())
            return failed;
    }
    // A new word starts at count 1 with equal first and last times. A repeat adds one to count,
    // moves last_time, and fills the meaning only while it is still empty.
    CSqliteStatement words(m_db,
                           "INSERT INTO words(word, meaning, count, first_time, last_time) "
                           "VALUES(?1, ?2, 1, ?3, ?3) ON CONFLICT(word) DO UPDATE SET "
                           "count = count + 1, last_time = excluded.last_time, "
                           "meaning = CASE WHEN meaning = '' THEN excluded.meaning ELSE meaning END "
                           "RETURNING id");
    words.Bind(1, word);
    words.Bind(2, MeaningText(lookUp.meaning));
    words.Bind(3, time);
    if (!words.Step())
        return failed;
    const std::int64_t wordId = words.ColumnInt(0);
    if (!words.Run())
        return failed;
    CSqliteStatement insert(m_db,
                            "INSERT INTO lookups(word_id, text_id, written, sentence, word_offset, word_length, "
                            "line, time, origin) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.Bind(1, wordId);
    if (textId != 0)
        insert.Bind(2, textId);
    else
        insert.BindNull(2);
    // Without a sentence, the caller's written form is stored; with one, the slice of the sentence
    // at the clamped offset.
    insert.Bind(3, lookUp.sentence.empty() ? Utf8(lookUp.written) : written);
    insert.Bind(4, Utf8(lookUp.sentence));
    insert.Bind(5, static_cast<std::int64_t>(before.size()));
    insert.Bind(6, static_cast<std::int64_t>(written.size()));
    insert.Bind(7, static_cast<std::int64_t>(lookUp.line));
    insert.Bind(8, time);
    insert.Bind(9, OriginName(lookUp.origin));
    if (!insert.Run() || !transaction.Commit())
        return failed;
    return {};
}

std::vector<NotebookWord> CNotebookStore::Words()
{
    std::vector<NotebookWord> out;
    // One row per word, in word order, joined to a single lookup: one with a sentence comes first,
    // then the newest by time and then by id. The LEFT JOIN keeps words that have no lookups.
    CSqliteStatement stmt(m_db,
                          "SELECT w.id, w.word, w.meaning, w.status, w.count, w.first_time, w.last_time, "
                          "  l.sentence, l.word_offset, l.word_length, t.title "
                          "FROM words w "
                          "LEFT JOIN lookups l ON l.id = (SELECT id FROM lookups WHERE word_id = w.id "
                          "  ORDER BY sentence = '', time DESC, id DESC LIMIT 1) "
                          "LEFT JOIN texts t ON t.id = l.text_id "
                          "ORDER BY w.word");
    while (stmt.Step()) {
        NotebookWord w;
        w.id = stmt.ColumnInt(0);
        w.word = stmt.ColumnText(1);
        w.meaning = stmt.ColumnText(2);
        w.status = static_cast<WordStatus>(stmt.ColumnInt(3));
        w.count = stmt.ColumnInt(4);
        w.firstTime = stmt.ColumnInt(5);
        w.lastTime = stmt.ColumnInt(6);
        w.sentence = stmt.ColumnText(7);
        w.offset = static_cast<std::size_t>(stmt.ColumnInt(8));
        w.length = static_cast<std::size_t>(stmt.ColumnInt(9));
        w.textTitle = stmt.ColumnText(10);
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<NotebookSentence> CNotebookStore::Sentences(std::int64_t wordId)
{
    std::vector<NotebookSentence> out;
    CSqliteStatement stmt(m_db,
                          "SELECT l.written, l.sentence, l.word_offset, l.word_length, t.title, l.line, l.time, "
                          "  l.origin FROM lookups l LEFT JOIN texts t ON t.id = l.text_id "
                          "WHERE l.word_id = ?1 ORDER BY l.time DESC, l.id DESC");
    stmt.Bind(1, wordId);
    while (stmt.Step()) {
        NotebookSentence s;
        s.written = stmt.ColumnText(0);
        s.sentence = stmt.ColumnText(1);
        s.offset = static_cast<std::size_t>(stmt.ColumnInt(2));
        s.length = static_cast<std::size_t>(stmt.ColumnInt(3));
        s.textTitle = stmt.ColumnText(4);
        s.line = static_cast<int>(stmt.ColumnInt(5));
        s.time = stmt.ColumnInt(6);
        s.origin = stmt.ColumnText(7) == "dictionary" ? LookUpOrigin::Dictionary : LookUpOrigin::Text;
        out.push_back(std::move(s));
    }
    return out;
}

bool CNotebookStore::SetStatus(std::int64_t wordId, WordStatus status)
{
    CSqliteStatement stmt(m_db, "UPDATE words SET status = ?2 WHERE id = ?1");
    stmt.Bind(1, wordId);
    stmt.Bind(2, static_cast<std::int64_t>(status));
    return stmt.Run();
}

bool CNotebookStore::DeleteWord(std::int64_t wordId)
{
    CSqliteStatement stmt(m_db, "DELETE FROM words WHERE id = ?1");
    stmt.Bind(1, wordId);
    return stmt.Run();
}

std::unordered_set<std::string> CNotebookStore::WordsToMark()
{
    std::unordered_set<std::string> out;
    // Words with status 2 are left out. The rest are converted back to CP932 so they match the
    // text as it is read.
    CSqliteStatement stmt(m_db, "SELECT word FROM words WHERE status <> 2");
    while (stmt.Step())
        out.insert(Utf8ToCp932(stmt.ColumnText(0)));
    return out;
}

}  // namespace tabrel
