/*
 * Chooses where a save goes and then runs it. Resolved spells a path so that relative, dotted and
 * linked names compare equal, and IsOpenText uses it to spot any open text. SaveDocument proposes
 * a name when none is given and asks the chooser. It then refuses a path that is an open text, and
 * only after that has the document write results or text. A refusal or a failed write is reported
 * in a message box.
 */
#include "document/SaveTarget.h"

#include <filesystem>
#include <system_error>

#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "platform/UiServices.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "settings/LastFolder.h"
#include "settings/ProfileKeys.h"

namespace tabrel {

namespace fs = std::filesystem;

namespace {

// `path` made absolute and free of ".", ".." and symbolic links, as far as
// it exists; the rest is kept as written.
fs::path Resolved(const std::string& path)
{
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // If absolute fails, the path as written still goes on to weakly_canonical.
    if (ec)
        full = path;
    fs::path resolved = fs::weakly_canonical(full, ec);
    // If weakly_canonical fails, lexical normalisation still takes out "." and ".." but leaves
    // links unresolved.
    return ec ? full.lexically_normal() : resolved;
}

}  // namespace

std::string DefaultSaveFolder(const std::string& lastFolder)
{
    std::error_code ec;
    const std::string textDir = GetProfileString(profile::kOption, profile::kTextDir, "");
    // A relative text directory is taken from lastFolder; an absolute one replaces it under path's
    // operator/.
    const fs::path textPath = (fs::path(lastFolder) / textDir).lexically_normal();
    if (!textDir.empty() && fs::is_directory(textPath, ec))
        return textPath.string();
    return lastFolder;
}

std::string ProposeSavePath(const std::string& textPath, std::string_view title, const std::string& folder,
                            std::string_view suffix, const std::vector<std::string>& openTexts)
{
    fs::path where;
    std::string base;
    if (!textPath.empty()) {
        std::error_code ec;
        fs::path text = fs::absolute(textPath, ec);
        if (ec)
            text = textPath;
        where = text.parent_path();
        // stem() drops only the last extension: "a.b.txt" gives "a.b".
        base = text.stem().string();
    } else {
        where = folder;
        base = title;
    }
    base += suffix;
    std::string candidate = (where / (base + ".txt")).string();
    // A text being read may bear the very name: number the proposal past it.
    for (int n = 2; IsOpenText(candidate, openTexts) && n < 10000; ++n)
        candidate = (where / (base + " (" + std::to_string(n) + ").txt")).string();
    // Numbering stops after " (9999)", and that name is returned even if it is still open;
    // SaveDocument checks the path again before writing.
    return candidate;
}

bool IsOpenText(const std::string& target, const std::vector<std::string>& openTexts)
{
    if (target.empty())
        return false;
    const fs::path resolved = Resolved(target);
    for (const std::string& text : openTexts) {
        if (text.empty())
            continue;
        std::error_code ec;
        // equivalent fails unless both files exist; then the comparison of resolved names below
        // decides.
        if (fs::equivalent(target, text, ec) && !ec)
            return true;  // one file: also another hard link to it
        if (Resolved(text) == resolved)
            return true;  // one name, whether or not the file is there now
    }
    return false;
}

std::string SaveRefusalText(const std::string& target)
{
    return res::FormatString(res::IDS_SAVE_OVER_TEXT, target);
}

SaveOutcome SaveDocument(const CTabrelDoc& doc, SaveContent what, const std::string& target,
                         const std::vector<std::string>& openTexts, const ChooseSavePath& choose)
{
    std::string path = target;
    if (path.empty()) {
        const std::string_view suffix =
            res::LoadString(what == SaveContent::Results ? res::IDS_RESULTS_NAME_SUFFIX : res::IDS_TEXT_NAME_SUFFIX);
        const std::string proposed =
            ProposeSavePath(doc.GetTextPath(), doc.GetTitle(), DefaultSaveFolder(LastChosenFolder()), suffix, openTexts);
        // No chooser counts as a cancel, and so does an empty choice.
        const std::optional<std::string> chosen = choose ? choose(proposed) : std::nullopt;
        if (!chosen || chosen->empty())
            return {SaveOutcome::Cancelled, {}};
        path = *chosen;
    }
    // Whatever the chooser let through or the document kept: never over a text being read.
    if (IsOpenText(path, openTexts)) {
        doc.GetUi().MessageBox(SaveRefusalText(path));
        return {SaveOutcome::Refused, path};
    }
    const bool written = what == SaveContent::Results ? doc.SaveResults(path) : doc.SaveText(path);
    if (!written) {
        doc.GetUi().MessageBox(res::ErrorText({ErrorCode::FileSave, path}));
        return {SaveOutcome::Failed, path};
    }
    return {SaveOutcome::Written, path};
}

}  // namespace tabrel
