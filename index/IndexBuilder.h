#pragma once
// Building an index directory from dictionary text files: the postings of
// each line are gathered per lower-cased word, then every index file is
// written as one balanced binary search tree in pre-order, and the FileID
// table as kplindex.ini.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "index/IndexFormat.h"
#include "platform/Error.h"

namespace tabrel {

inline constexpr std::uint8_t kPhraseWordPostingType = 3;  ///< one word of a headword of several words
inline constexpr std::size_t kMaxDictionaryFiles = 32767;  ///< FileID is a signed 16-bit value
inline constexpr std::size_t kMaxDictionaryPathBytes = 259;  ///< what the reader takes of a FileID value
inline constexpr std::uint64_t kMaxDictionaryFileBytes = 0x7FFFFFFF;  ///< offsets are signed 32-bit

/// How lines are read.
struct IndexBuildOptions {
    /// Empty: a line that begins with ESC has the bytes up to the next ESC as
    /// its headword. Otherwise the headword is the bytes before the first
    /// occurrence of this text, and a line without it has none.
    std::string separator;
    /// Type of the postings of the other words of a line.
    std::uint8_t bodyType = kHiddenPostingType;
    /// Lower-cased words whose body postings are always hidden.
    std::unordered_set<std::string> stopWords;
    /// Gloss-dictionary order for a word's body postings ("/"-separated
    /// glosses with tags in brackets): lines whose gloss is exactly the word
    /// first, then lines marked common "(P)", then the rest, and lines marked
    /// vulgar, slang, X-rated, archaic, rare or obscure last.
    bool glossOrder = false;
};

/// Figures for the summary.
struct IndexBuildStats {
    std::size_t files = 0;
    std::uint64_t lines = 0;
    std::uint64_t headwords = 0;         ///< lines with a headword that was indexed
    std::uint64_t skippedHeadwords = 0;  ///< headwords of more than kMaxHeadwordBytes bytes
    std::uint64_t words = 0;             ///< tree nodes, over all index files
    std::uint64_t postings = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t runs = 0;  ///< sorted runs written to disk past the memory budget
};

/// Gathers postings in memory and turns them into index file contents.
class CIndexBuilder {
public:
    /// Called for a headword that is too long: file id, line number, headword.
    using WarningSink = std::function<void(std::int16_t, std::uint32_t, std::string_view)>;

    explicit CIndexBuilder(IndexBuildOptions options = {});

    void SetWarningSink(WarningSink sink) { m_warn = std::move(sink); }

    /// How the lines added from now on are read, so that dictionaries of
    /// different layouts can share one index.
    void SetOptions(IndexBuildOptions options) { m_options = std::move(options); }

    /// Indexes every line of `text`, the whole content of dictionary file
    /// `fileId` (at most kMaxDictionaryFileBytes bytes). Lines end in LF or
    /// CR LF; a last line without a line end counts too. `progress`, when
    /// given, is called now and then with the bytes done so far.
    void AddDictionary(std::string_view text, std::int16_t fileId,
                       const std::function<void(std::size_t)>& progress = {});

    /// Indexes the lines of a part of dictionary file `fileId` read on its
    /// own: `text` starts at byte `offset` of the file and ends after a line
    /// end, or at the end of the file. `lineNumber`, the number of the line
    /// before the part, is advanced past it. AddDictionary is the whole file
    /// as one part; a file read in parts is counted once with CountDictionary.
    void AddLines(std::string_view text, std::int16_t fileId, std::uint64_t offset, std::uint32_t& lineNumber,
                  const std::function<void(std::size_t)>& progress = {});
    void CountDictionary() { ++m_stats.files; }

    /// Indexes one line without its line end; `where` gives its offset,
    /// number and file, and its type is ignored.
    void AddLine(std::string_view line, const Posting& where);

    /// Index file contents by initial character ('a'-'z', '_', '#'); only
    /// initials that have words appear.
    std::map<char, std::string> Serialize() const;

    /// The same one file at a time, in order of initial, so only one is held
    /// in memory: `sink` takes each and returns false to stop (then this
    /// returns false).
    bool Serialize(const std::function<bool(char initial, std::string&& bytes)>& sink) const;

    const IndexBuildStats& Stats() const { return m_stats; }

    /// Bounds the memory of the postings gathered: past about `bytes`, they
    /// are written as one sorted run to a file in the folder `runFolder`
    /// gives (asked at the first run; an empty answer, with the error set,
    /// stops the runs), the memory is freed, and Serialize merges the runs
    /// with what is left in memory, giving the same bytes as an unbounded
    /// build. 0, the default: no bound.
    void SetMemoryBudget(std::size_t bytes, std::function<std::string(Error&)> runFolder);
    /// Why a run could not be written; none while every one could.
    const Error& RunError() const { return m_runError; }
    std::size_t RunCount() const { return m_runs.size(); }
    /// Deletes the run files; Serialize leaves them.
    void RemoveRuns();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    /// Where a posting comes from, which orders a key's postings within a
    /// file: the line's own headword first, then other headwords, then the
    /// rest, so a look-up shows the word's entry before the lines that only
    /// mention it.
    enum class Rank : std::uint8_t { ExactHeadword, OtherHeadword, Body, BodyKeyCommon, BodyKey, BodyCommon, BodyNoisy };
    /// A posting as gathered: the posting and its rank, in 12 bytes.
    struct Gathered {
        std::int32_t offset;
        std::uint32_t lineNumber;
        std::int16_t fileId;
        std::uint8_t type;
        Rank rank;
    };
    static_assert(sizeof(Gathered) == 12, "a posting's rank costs no memory");
    using PostingMap = std::unordered_map<std::string, std::vector<Gathered>, Hash, std::equal_to<>>;
    using Entry = PostingMap::value_type;

    /// Adds a posting of `type` under `word` unless the line already has one there.
    void Post(std::string_view word, const Posting& where, std::uint8_t type, Rank rank);
    /// The postings of `entry` as written: each file's run ordered by rank,
    /// in file order within a rank.
    static std::vector<Posting> Ordered(const std::vector<Gathered>& gathered);
    static void AppendTree(std::string& out, std::span<const Entry* const> items);
    void AddHeadword(std::string_view headword, const Posting& where);
    void AddBody(std::string_view body, const Posting& where);
    /// Writes the postings gathered as a run and frees them (IndexBuilderRuns.cpp).
    void WriteRun();
    /// Merges the runs and the postings in memory into index files.
    bool SerializeRuns(const std::function<bool(char initial, std::string&& bytes)>& sink) const;

    IndexBuildOptions m_options;
    PostingMap m_postings;
    mutable IndexBuildStats m_stats;  // words recounted by a merge
    std::size_t m_budget = 0;    // bytes; 0: no bound
    std::size_t m_gathered = 0;  // estimated bytes held by m_postings
    std::function<std::string(Error&)> m_runFolder;
    std::string m_runDir;
    std::vector<std::string> m_runs;  // in the order of the lines they hold
    std::size_t m_runSerial = 0;      // names each run file made
    mutable Error m_runError;  // also a run that cannot be read back
    WarningSink m_warn;
    std::string m_buffer;  // zero-terminated copy for NextToken
};

/// How much memory the postings of a build may take before they go to runs
/// on disk: with the rest of the build, its peak stays under about twice this.
inline constexpr std::size_t kDefaultIndexBuildMemory = std::size_t{512} << 20;

/// Bytes of a dictionary file read at a time by AddDictionaryFile.
inline constexpr std::size_t kDictionaryPartBytes = 8u << 20;

/// Indexes the dictionary file `path` as file `fileId`, a part of about
/// `partBytes` at a time, so the whole text is never held; the result is
/// that of AddDictionary on the whole text. Returns no error, or what failed
/// with the path (FileTooLarge: more than kMaxDictionaryFileBytes bytes).
Error AddDictionaryFile(CIndexBuilder& builder, const std::string& path, std::int16_t fileId,
                      const std::function<void(std::size_t)>& progress = {},
                      std::size_t partBytes = kDictionaryPartBytes);

/// What BuildIndexDirectory reports while it runs.
struct IndexBuildReport {
    /// A headword that is too long, with its file path and line number.
    std::function<void(const std::string& path, std::uint32_t line, std::string_view headword)> skippedHeadword;
    /// Bytes of dictionary file `fileIndex` read so far, of `total`.
    std::function<void(std::size_t fileIndex, std::uint64_t done, std::uint64_t total)> progress;
    /// Called before each step of publishing the new index (the generation
    /// folder, each index file, kplindex.ini, each link, the clean-up);
    /// returning false stops the build there, as a kill would, so tests can
    /// check what readers see at every step.
    std::function<bool(const std::string& step)> publishStep;
    /// Called when another build holds the index directory's lock: true to
    /// wait until it ends, false to give up (the result is then Busy).
    /// Unset: wait.
    std::function<bool()> otherBuildRunning;
};


enum class IndexBuildStatus {
    Ok,
    BadInput,     ///< a dictionary file is missing, unreadable or too large, or its path unusable
    WriteFailed,  ///< the index directory or a file in it could not be written
    Busy,         ///< another build held the directory's lock and the caller would not wait
};

struct IndexBuildResult {
    IndexBuildStatus status = IndexBuildStatus::Ok;
    Error error;  ///< what went wrong, with the file or detail; none on Ok
    IndexBuildStats stats;
};

/// One dictionary text file and how its lines are read.
struct DictionarySource {
    std::string path;
    IndexBuildOptions options;
};

/// How old a temporary ".kplindex.ini.XXXXXX" file must be before a build
/// that could not take the directory's lock would take it for a leftover.
/// A build holds the lock while it cleans up, so no other build is writing
/// then, and every such file is a killed build's leftover and goes.
inline constexpr std::chrono::seconds kLeftoverAge{60};

/// Builds the index directory `dir` (created when missing) from `sources`,
/// FileID i being sources[i], each read with its own options. Every input
/// is checked before anything is written. The "$$TMP$$.<c>" index files go
/// into a new generation folder inside `dir`; then kplindex.ini, naming that
/// folder, replaces the old one by a rename, which is the switch from the
/// old index to the new one. After it, each index file is linked into `dir`
/// itself (for readers that do not know generations), and the index files
/// of other initials, the generation folders of earlier builds and the
/// temporary files of stopped builds are removed. The whole write holds the
/// directory's lock (kBuildLockName), so a second build waits for the first
/// (or, when report.otherBuildRunning says so, gives up with Busy). A failure
/// before the switch leaves the old index answering as before. An error
/// names the file and says why (errno's text: no space left, read-only file
/// system, ...).
/// Postings past `memoryBudget` bytes (0: no bound) go to sorted runs in the
/// new generation folder, which is then made, with the lock taken, before
/// the dictionaries are read; the runs are removed whatever the outcome.
IndexBuildResult BuildIndexDirectory(const std::string& dir, const std::vector<DictionarySource>& sources,
                                     const IndexBuildReport& report = {},
                                     std::size_t memoryBudget = kDefaultIndexBuildMemory);

/// The same with one set of options for every file.
IndexBuildResult BuildIndexDirectory(const std::string& dir, const std::vector<std::string>& files,
                                     const IndexBuildOptions& options, const IndexBuildReport& report = {});

/// The content of kplindex.ini for dictionary files at these paths.
std::string IndexIniText(const std::vector<std::string>& paths);

}  // namespace tabrel
