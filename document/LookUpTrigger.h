#pragma once
// From a picked word or a confirmed manual text to the document's look-up:
// the index files, the lower-casing, and the choice between a single-word
// and a phrase look-up. Shared by the text pane and the command line.

#include <optional>
#include <string>
#include <string_view>

#include "document/LookUpEngine.h"
#include "document/TabrelDoc.h"

namespace tabrel {

struct PickOutcome {
    bool lookedUp = false;  ///< a look-up ran: the caller beeps
    LookUpStatus status;    ///< how it ended, when it ran
    std::string indexPath;  ///< the index file it used
};

/// Whether an inflected word also brings its base form's entry.
enum class BaseForms {
    FromProfile,  ///< profile "Option"/"BaseForms": on unless 0
    On,
    Off,          ///< the results of the word alone
};

/// What a pick asks for, read once from the index directory and the
/// profile: the description file it found, and the look-up to run (none
/// when the text is not to be looked up).
struct LookUpPlan {
    std::string indexIni;                  ///< "kplindex.ini" of the index directory, or ""
    std::optional<LookUpRequest> request;  ///< the look-up, with that file's FileID table
    std::string word;                      ///< a manual text: its first word
    std::string phrase;                    ///< a manual text of several words: the whole text
    /// A pick in a text: the words looked up (the phrase found, or the word),
    /// from byte `markStart` of line `markLine` to byte `markEnd` of line
    /// `markEndLine`, and the word as picked.
    bool marked = false;
    std::size_t markLine = 0, markStart = 0, markEndLine = 0, markEnd = 0;
    std::string picked;
    std::string refusedTable;              ///< an irregular-form table too large to use, to be reported
};

/// Tells the user, once per change of the file, that the plan's irregular-form
/// table was too large and base forms are found without it.
void ReportRefusedTable(IUiServices& ui, const LookUpPlan& plan);

/// The plan of RunAutoLookUp: nothing for an empty word; a single-word look-up
/// of the lower-cased word, with its base forms when on.
LookUpPlan PlanAutoLookUp(std::string_view word, std::string_view dir, BaseForms baseForms = BaseForms::FromProfile);

/// The plan of RunManualLookUp (an empty text or one too long asks for
/// nothing): a single token a word look-up, several tokens a phrase look-up
/// with the first word's base forms as retries when on.
LookUpPlan PlanManualLookUp(std::string_view text, std::string_view dir,
                            BaseForms baseForms = BaseForms::FromProfile);

/// Looks `word` up at once: refreshes the document's index description
/// path from `dir`, stops when the word is empty or begins with a
/// double-byte lead byte, else runs LookUpWord with the lower-cased word.
/// With base forms on, the entries of the base forms the index holds as
/// headwords come first ("taking": "take").
PickOutcome RunAutoLookUp(CTabrelDoc& doc, std::string_view word, std::string_view dir,
                          BaseForms baseForms = BaseForms::FromProfile);

/// Looks up a manual text the dialog has accepted: nothing for an empty
/// text or one longer than the document's buffers; a single token gives
/// LookUpWord of the whole lower-cased text (with base forms as
/// RunAutoLookUp), several tokens a phrase look-up keyed by the first one.
/// With base forms on, a phrase that finds nothing is tried again with its
/// first word in a base form ("took off": "take off").
PickOutcome RunManualLookUp(CTabrelDoc& doc, std::string_view text, std::string_view dir,
                            BaseForms baseForms = BaseForms::FromProfile);

}  // namespace tabrel
