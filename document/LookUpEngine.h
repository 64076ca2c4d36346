#pragma once
// The dictionary look-up: a request in, result lines in batches and a status
// out. Knows no document, view or window; runs on any thread and stops when
// asked through its stop token.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "index/IndexFiles.h"
#include "index/IndexStream.h"
#include "index/StringTreeIndex.h"
#include "platform/Error.h"

namespace tabrel {

/// How a look-up ended.
enum class LookUpOutcome {
    Done,          ///< ran to the end (also when the key or a dictionary file was missing)
    Busy,          ///< another look-up on this document was running: nothing done
    NoIndex,       ///< the index file cannot be opened
    WrongVersion,  ///< the index file is not of version 4
    Abandoned,     ///< an index or dictionary file could not be read to the end
    Stopped,       ///< stopped on request: the batches delivered so far stand
    Failed,        ///< an unexpected exception ended it (std::bad_alloc...); error.detail says which
};

struct LookUpStatus {
    LookUpOutcome outcome = LookUpOutcome::Done;
    Error error;  ///< what went wrong when Abandoned
};

/// A base form whose headword entry goes before the results of a word.
struct LookUpBaseForm {
    std::string base;       ///< lower-cased
    std::string indexPath;  ///< index file of its initial
};

/// The result line that goes before the entries of `base` when `form` was
/// looked up: "form → base（原形）" in code page 932, both words highlighted.
std::string BaseFormHeader(const std::string& form, const std::string& base);

/// A phrase tried when the phrase itself finds nothing ("take off" for
/// "took off").
struct LookUpPhraseRetry {
    std::string key;
    std::string phrase;
    std::string indexPath;
};

/// One key of a planned look-up (a click's phrases, contractions and base
/// forms in the order they are shown).
struct LookUpStep {
    /// Which postings of the key give lines.
    enum class Lines {
        All,        ///< every shown posting, as a word look-up
        Headwords,  ///< headword postings alone, as a base form's entry
        Listed,     ///< the lines in `listed` alone, read without the index
    };
    std::string key;        ///< lower-cased
    std::string indexPath;  ///< index file of its initial (not used for Listed)
    std::string header;     ///< a line put before the step's first line, or ""
    Lines lines = Lines::All;
    std::optional<std::string> phrase;  ///< only lines holding it as whole words
    std::vector<std::pair<std::int16_t, std::int32_t>> listed;  ///< Listed: (FileID, offset) of each line
    bool whenEmpty = false;  ///< runs only while no step before it found a line
    bool reports = false;    ///< its outcome is the look-up's (the picked word's own key)
    /// The planner found no entry of the key in `indexPath`, which it read in
    /// the same generation: the step reads nothing. A generation published
    /// since is searched again.
    bool knownAbsent = false;
};

/// Everything one look-up needs, read once when it was asked for.
struct LookUpRequest {
    std::string key;                    ///< lower-cased word, or the phrase's first word
    std::optional<std::string> phrase;  ///< a phrase look-up: the lines holding it as whole words
    std::string indexPath;              ///< index file of the key's initial
    CFileIdTable fileIds;               ///< dictionary files, from the description the index belongs to
    std::vector<LookUpBaseForm> bases;  ///< a word: base forms whose entries come first
    std::vector<LookUpPhraseRetry> retries;  ///< a phrase: tried in turn while nothing is found
    std::vector<LookUpStep> steps;      ///< when not empty: run in turn instead of key, bases and retries
    bool hideType2 = true;              ///< postings of type 2 add nothing
    /// The index directory and the generation folder ("name/") the paths
    /// above were read from, when kplindex.ini named one: a look-up whose
    /// generation a later build removed reads the description again and runs
    /// in the new generation instead of finding nothing.
    std::string indexDir;
    std::string generation;
    std::size_t indexBufferSize = CIndexStream::kDefaultBufferSize;
};

/// Receives the result lines gathered since the last call, each ending in
/// "\r\n": when a key is not found, before each dictionary file is read,
/// when a key's postings end, and once more, `last`, when the look-up ends
/// (empty batches too), so a reader can show the lines as they come. A
/// stopped look-up makes no last call.
using LookUpSink = std::function<void(std::vector<std::string>&& lines, bool last)>;

/// Runs look-ups. Holds only the scan state of the one running, so one
/// engine serves one look-up at a time; separate engines run side by side.
class LookUpEngine {
public:
    /// Runs `request`, handing its lines to `sink`. `stop` is checked at each
    /// posting and each index node; once it is requested the look-up ends
    /// with Stopped and the lines not yet handed over are dropped. `step`,
    /// when given, is called at each posting and every few thousand index
    /// nodes (a caller on a window's thread may let it repaint there).
    LookUpStatus Run(const LookUpRequest& request, const LookUpSink& sink, std::stop_token stop = {},
                     const std::function<void()>& step = {});

    /// Called at the start of every Run when set: lets a test end a look-up
    /// with an exception, as running out of memory would.
    static inline std::function<void(const LookUpRequest&)> s_beforeRun;

private:
    struct Pass;
    void ReadEntries(Pass& pass, const std::string& key, const std::string* phrase, CIndexStream& stream,
                     const std::string* header, bool headwordsOnly);
    void ReadListed(Pass& pass, const LookUpStep& step);
    LookUpStatus RunStep(Pass& pass, const LookUpStep& step);
    void AddBaseFormLines(Pass& pass, const LookUpBaseForm& base);
    LookUpStatus LookUpKey(Pass& pass, const std::string& key, const std::string* phrase,
                           const std::string& indexPath);
    LookUpStatus RunPass(Pass& pass);

    CStringTreeIndex m_tree;
};

}  // namespace tabrel
