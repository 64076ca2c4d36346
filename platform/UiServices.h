#pragma once
// What the core asks of the user interface: a message box, a beep, a
// status-bar note, and the choice of a file to open with its encoding. The
// Qt front end implements it; tools, tests and benchmarks build on the null
// implementation.

#include <optional>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace tabrel {

/// A file the user chose to open, and how its text is to be read.
struct FileToOpen {
    std::string path;
    TextEncoding encoding = TextEncoding::Automatic;  ///< Automatic unless the user chose one
};

class IUiServices {
public:
    virtual ~IUiServices() = default;

    /// Shows `text` (UTF-8) with the caption "Tabrel" and an OK button.
    virtual void MessageBox(std::string_view text) = 0;

    /// The default beep.
    virtual void Beep() = 0;

    /// Shows `text` (UTF-8) in the status bar until something else is shown
    /// there; an empty text clears it. Services without a status bar drop it.
    virtual void ShowStatus(std::string_view text) { static_cast<void>(text); }

    /// Lets the user choose an existing file, starting in the folder
    /// `startDir`, and the encoding to read it in (Automatic at first).
    /// `filter` is "description|pattern|description|pattern..." (UTF-8), its
    /// first entry selected. Returns the chosen path and encoding, or
    /// nothing when the user cancels.
    virtual std::optional<FileToOpen> ChooseFileToOpen(std::string_view filter, const std::string& startDir) = 0;
};

/// Services with nobody to ask: messages and beeps go nowhere and no file
/// is chosen. Tools, benchmarks and tests start from it and override what
/// they need.
class CNullUiServices : public IUiServices {
public:
    void MessageBox(std::string_view) override {}
    void Beep() override {}
    std::optional<FileToOpen> ChooseFileToOpen(std::string_view, const std::string&) override { return std::nullopt; }
};

}  // namespace tabrel
