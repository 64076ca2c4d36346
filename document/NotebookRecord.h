#pragma once
// What a pick settled on, turned into a look-up of the notebook, and the
// one place the reader records it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/LookUpEngine.h"
#include "index/ExStringList.h"
#include "notebook/NotebookStore.h"

namespace tabrel {

class CTabrelDoc;
class IUiServices;

/// Where a picked word stands in the text: line and byte of its first
/// character, and its length in bytes.
struct TextSpot {
    std::size_t line = 0;
    std::size_t start = 0;
    std::size_t length = 0;
};

/// A pick as the look-up settled it, for the notebook. Code page 932.
struct PickDescription {
    std::string key;                    ///< the key the look-up used (lower-cased)
    std::string phrase;                 ///< a phrase look-up: the phrase; else empty
    std::vector<LookUpBaseForm> bases;  ///< the base forms the look-up tried
    /// A planned look-up's header lines ("took off → take off（句）") and the
    /// word or phrase each settles on ("take off").
    std::vector<std::pair<std::string, std::string>> headers;
    std::string written;                ///< the word as it stood
    std::optional<TextSpot> spot;       ///< in the text pane: where the word stands
    LookUpOrigin origin = LookUpOrigin::Text;
};

/// A pick in the text pane: `word` picked at byte `index` of line number
/// `lineIndex`, whose text is `line`.
PickDescription PickInText(std::size_t lineIndex, std::string_view line, std::size_t index, std::string_view word);

/// Fills in what `request` looks up: its key, phrase and base forms.
void DescribePlan(PickDescription& pick, const LookUpRequest& request);

/// A sentence and the place of the word in it.
struct SentenceAround {
    std::string text;
    std::size_t offset = 0;
    std::size_t length = 0;
};

/// The sentence holding the word at `spot`: from the end of the sentence
/// before it up to the end of its own (". ", "! ", "? ", "。" and the like,
/// or an empty line), across line breaks (joined by a space), at most
/// `maxChars` characters, cut at the side farther from the word first.
SentenceAround FindSentence(const CExStringList& lines, const TextSpot& spot, std::size_t maxChars = 300);

/// The word the look-up settled on: the phrase; a base form whose header
/// line ("form → base") the results hold; else the key.
std::string SettledWord(const PickDescription& pick, const CExStringList& results, std::size_t firstLine = 0);

/// The look-up to record once the results of `pick` are in `doc`.
NotebookLookUp DescribeLookUp(const PickDescription& pick, const CTabrelDoc& doc);

/// The reader's notebook: opened on first use at CNotebookStore::DefaultPath()
/// (again when that path changes), recording one look-up per call. A
/// notebook that cannot be opened or written is said once in the status
/// bar; reading and looking up go on.
class CNotebookRecorder {
public:
    /// The recorder of this process (GUI thread only).
    static CNotebookRecorder& Instance();

    /// Records `lookUp` when the profile's "Option"/"Notebook" is on.
    void Record(const NotebookLookUp& lookUp, IUiServices& ui);
    /// The store, opened; nothing when it cannot be used.
    CNotebookStore* Store(IUiServices* ui = nullptr);
    /// The lower-cased words to underline, cached; refreshed when the
    /// notebook changes through this recorder.
    const std::unordered_set<std::string>& WordsToMark();
    /// Forget the cached words (after an edit in the notebook window).
    void Changed() { m_marksValid = false; ++m_generation; }
    /// Changes whenever the notebook changed through this process.
    std::uint64_t Generation() const { return m_generation; }
    /// Closes the store; the next use opens it again and may report again.
    void Reset();

private:
    CNotebookStore m_store;
    std::string m_path;
    bool m_failed = false;
    Error m_openError;
    bool m_reported = false;
    bool m_marksValid = false;
    std::uint64_t m_generation = 0;
    std::unordered_set<std::string> m_marks;
};

/// Records the look-up of `pick` after its results are in `doc`: the one
/// place picks of every kind reach the notebook.
void RecordPick(const PickDescription& pick, const CTabrelDoc& doc);

}  // namespace tabrel
