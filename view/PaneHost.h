#pragma once
// What a pane asks of the window it sits in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace tabrel {

class CLinePane;
class IPaneDialogs;

class IPaneHost {
public:
    virtual ~IPaneHost() = default;
    /// Makes `pane` the window's active pane: it gets the focus and the commands.
    virtual void SetActiveView(CLinePane* pane) = 0;
    /// Activates the pane after (`forward`) or before `from`.
    virtual void ActivateNextPane(CLinePane* from, bool forward) = 0;
    /// The application's printer, which printer setup also configures.
    virtual QPrinter& Printer() = 0;
    /// A pane's Open read the text file `path` into the document: the
    /// application lists it among the recent files and the windows of the
    /// document take the text's name as their title.
    virtual void OnTextOpened(const std::string& path) = 0;
    /// The texts being read in the application's windows, which no save
    /// may write over.
    virtual std::vector<std::string> OpenTextPaths() const = 0;
    /// Asks for a file to save to, proposing the path `proposed`; the chosen
    /// path, or nothing when the user cancels.
    virtual std::optional<std::string> ChooseSaveFile(const std::string& proposed) = 0;
    /// The dialogs the pane runs.
    virtual IPaneDialogs& Dialogs() = 0;
    /// The pane picked `text` (code page 932): a word under the pointer once
    /// its look-up has answered, with `note` (UTF-8) the status bar's word on
    /// the answer ("" when found), or the text the manual word dialog
    /// confirmed once its look-up has started.
    virtual void OnPicked(std::string_view text, std::string_view note = {})
    {
        static_cast<void>(text);
        static_cast<void>(note);
    }
};

}  // namespace tabrel
