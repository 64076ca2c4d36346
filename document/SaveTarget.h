#pragma once
// Where a document's results or text are saved: the name a save proposes,
// and the refusal of any target that is a text being read in a window.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

class CTabrelDoc;

/// What a save writes: the result lines (Save, Save As) or the text lines
/// as the text pane shows them (text file output).
enum class SaveContent { Results, Text };

/// The folder where a save of a document without a text proposes its name:
/// the profile's text directory when it is a folder (a relative one taken
/// from `lastFolder`), else `lastFolder`, where the last file was chosen.
std::string DefaultSaveFolder(const std::string& lastFolder);

/// The path a save proposes. With a text: in the text's folder, the text's
/// name without its last extension, then `suffix`, then ".txt" ("alice.txt"
/// and " の検索結果" give "alice の検索結果.txt"). Without a text (`textPath`
/// empty): `title`, `suffix` and ".txt" in `folder`. Should that be one of
/// `openTexts`, " (2)", " (3)", ... go before ".txt" until it is none, so the
/// proposal is never a text being read.
std::string ProposeSavePath(const std::string& textPath, std::string_view title, const std::string& folder,
                            std::string_view suffix, const std::vector<std::string>& openTexts);

/// Whether writing `target` would write over one of `openTexts`: the same
/// file however either is written (relative, with "." or "..", through a
/// symbolic link, or another hard link to it). Relative paths are taken
/// from the current directory. An empty path names nothing.
bool IsOpenText(const std::string& target, const std::vector<std::string>& openTexts);

/// The message (UTF-8) that refuses a save to `target`.
std::string SaveRefusalText(const std::string& target);

/// Asks the user for a file to save to, proposing the path `proposed`;
/// nothing when the user cancels.
using ChooseSavePath = std::function<std::optional<std::string>(const std::string& proposed)>;

/// How a save ended, and the file it concerned.
struct SaveOutcome {
    enum Kind { Written, Cancelled, Refused, Failed };
    Kind kind = Cancelled;
    std::string path;
};

/// Saves `what` of `doc` to `target`, or, when `target` is empty, to a file
/// the user chooses through `choose` (proposing ProposeSavePath with the
/// suffix of `what`). A file that is one of `openTexts` is refused with a
/// message and left as it is; a write that fails is reported with a message
/// and leaves the old file as it was. Messages go through the document's UI
/// services.
SaveOutcome SaveDocument(const CTabrelDoc& doc, SaveContent what, const std::string& target,
                         const std::vector<std::string>& openTexts, const ChooseSavePath& choose);

}  // namespace tabrel
