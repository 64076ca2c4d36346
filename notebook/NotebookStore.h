#pragma once
// The vocabulary notebook: every look-up kept with the sentence it came
// from, and the words with their meaning, count and learning status, in one
// SQLite file shared by every running reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "notebook/Sqlite.h"
#include "platform/Error.h"

namespace tabrel {

/// Where a look-up was asked from.
enum class LookUpOrigin { Text, Dictionary };

/// How far the learner is with a word.
enum class WordStatus { New = 0, Learning = 1, Known = 2 };

/// One look-up to record, as the pick settled it. Strings are code page 932
/// bytes as the document holds them; the store converts them to UTF-8.
struct NotebookLookUp {
    std::string word;         ///< the key the look-up settled on: base form, phrase or word
    std::string written;      ///< the word as it stood in the text
    std::string meaning;      ///< the first entry line (ESC bytes and line ends are dropped)
    std::string sentence;     ///< the sentence around the word; empty from the dictionary pane
    std::size_t offset = 0;   ///< of `written` in `sentence`, in bytes
    std::size_t length = 0;   ///< of `written` in `sentence`, in bytes
    std::string textPath;     ///< the book's path; empty for none
    std::string textTitle;    ///< the book's name as the window shows it
    int line = -1;            ///< line of the text, from 0; -1 for none
    std::int64_t time = 0;    ///< seconds since 1970; 0 for now
    LookUpOrigin origin = LookUpOrigin::Text;
};

/// A word of the notebook with its last sentence; strings are UTF-8, offsets
/// in UTF-8 bytes.
struct NotebookWord {
    std::int64_t id = 0;
    std::string word;
    std::string meaning;
    WordStatus status = WordStatus::New;
    std::int64_t count = 0;
    std::int64_t firstTime = 0;
    std::int64_t lastTime = 0;
    std::string sentence;  ///< of the last look-up that had one
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string textTitle;  ///< of that look-up
};

/// One recorded look-up of a word; UTF-8.
struct NotebookSentence {
    std::string written;
    std::string sentence;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string textTitle;
    int line = -1;
    std::int64_t time = 0;
    LookUpOrigin origin = LookUpOrigin::Text;
};

/// The notebook file. Opening never changes a file it cannot use: a damaged
/// one, one that can only be read, a folder, or one of a newer schema is
/// refused with an Error and left as it was.
class CNotebookStore {
public:
    /// The schema this program writes; PRAGMA user_version of the file.
    static constexpr int kSchemaVersion = 1;

    /// $XDG_DATA_HOME/tabrel/notebook.sqlite3.
    static std::string DefaultPath();

    /// Opens `path`, creating the file (and its folder) when absent, and
    /// brings an older schema up to date. Write-ahead logging, a busy
    /// timeout for other readers of the file, foreign keys on.
    Error Open(const std::string& path);
    bool IsOpen() const { return m_db.IsOpen(); }
    void Close() { m_db.Close(); }

    /// Records one look-up in one transaction: its text, its word (added,
    /// or counted once more) and the look-up itself. An empty word records
    /// nothing.
    Error Record(const NotebookLookUp& lookUp);

    /// Every word, with the sentence of its latest look-up that had one.
    std::vector<NotebookWord> Words();
    /// The look-ups of one word, the latest first.
    std::vector<NotebookSentence> Sentences(std::int64_t wordId);
    bool SetStatus(std::int64_t wordId, WordStatus status);
    /// Removes a word and its look-ups.
    bool DeleteWord(std::int64_t wordId);
    /// The words not yet known, lower-cased code page 932, for marking them
    /// in the text.
    std::unordered_set<std::string> WordsToMark();
    /// PRAGMA user_version of the open file.
    int SchemaVersion();

private:
    Error Fail(ErrorCode code, const std::string& path);
    Error OpenOnce(const std::string& path);
    bool m_bFailedBusy = false;  // the last Fail came from a locked database
    bool Migrate();

    CSqliteDb m_db;
    std::string m_path;
};

/// "new", "learning" or "known".
std::string_view WordStatusName(WordStatus status);

}  // namespace tabrel
