/*
 * Turns an Error into text for the user: ErrorText picks a string id by the error's code, and
 * FormatString loads that string and puts the detail in place of each "%1". Several groups of
 * codes share one string, either the open failure or the save failure, so the text names the file
 * but not the exact cause.
 */
#include "res/ErrorText.h"

#include "res/Resources.h"

namespace tabrel::res {

// Copies the text between placeholders and appends the detail for each "%1"; for example "Cannot
// read %1." with detail "a.txt" gives "Cannot read a.txt.". Other placeholders such as "%2" stay
// as written, and an id with no string gives an empty result.
std::string FormatString(int id, std::string_view detail)
{
    const std::string_view text = LoadString(id);
    std::string out;
    std::size_t start = 0;
    // The search runs over the loaded text, not over the output, so a detail that itself holds
    // "%1" is never expanded again.
    for (std::size_t at = text.find("%1"); at != std::string_view::npos; at = text.find("%1", start)) {
        out.append(text.substr(start, at - start));
        out.append(detail);
        start = at + 2;
    }
    // Appends what follows the last placeholder, or the whole text when there was none.
    out.append(text.substr(start));
    return out;
}

std::string ErrorText(const Error& error)
{
    // The string of each code; a string without "%1" leaves the detail out.
    switch (error.code) {
    // No error gives empty text.
    case ErrorCode::None:
        return {};
    case ErrorCode::FileRead:
        return FormatString(IDS_ERR_FILE_READ, error.detail);
    case ErrorCode::FileSeek:
        return FormatString(IDS_ERR_FILE_SEEK, error.detail);
    case ErrorCode::IndexRead:
        return FormatString(IDS_ERR_INDEX_READ, error.detail);
    case ErrorCode::IndexTruncated:
        return FormatString(IDS_ERR_INDEX_TRUNCATED, error.detail);
    case ErrorCode::IndexVersion:
        return FormatString(IDS_INDEX_VERSION, error.detail);
    case ErrorCode::FileOpen:
        return FormatString(IDS_ERR_FILE_OPEN, error.detail);
    case ErrorCode::FileSave:
        return FormatString(IDS_ERR_FILE_SAVE, error.detail);
    case ErrorCode::TextTooLarge:
        return FormatString(IDS_ERR_TEXT_TOO_LARGE, error.detail);
    case ErrorCode::NotebookUnavailable:
        return FormatString(IDS_NOTEBOOK_UNAVAILABLE, error.detail);
    case ErrorCode::NotebookNewer:
        return FormatString(IDS_NOTEBOOK_NEWER, error.detail);
    case ErrorCode::NotebookWrite:
        return FormatString(IDS_NOTEBOOK_WRITE, error.detail);
    case ErrorCode::BookEncrypted:
        return FormatString(IDS_ERR_BOOK_ENCRYPTED, error.detail);
    case ErrorCode::BookDamaged:
        return FormatString(IDS_ERR_BOOK_DAMAGED, error.detail);
    case ErrorCode::BookNoPackage:
        return FormatString(IDS_ERR_BOOK_NO_PACKAGE, error.detail);
    case ErrorCode::BookTooLarge:
        return FormatString(IDS_ERR_BOOK_TOO_LARGE, error.detail);
    // What the reader meets only in the files it opens or saves: said as
    // such, naming the file.
    case ErrorCode::NotFound:
    case ErrorCode::PermissionDenied:
    case ErrorCode::NotRegularFile:
    case ErrorCode::FileTooLarge:
    case ErrorCode::PathTooLong:
    case ErrorCode::PathUnusable:
    case ErrorCode::NoDictionaries:
    case ErrorCode::TooManyFiles:
        return FormatString(IDS_ERR_FILE_OPEN, error.detail);
    case ErrorCode::NoSpace:
    case ErrorCode::ReadOnlyFileSystem:
    case ErrorCode::FolderCreate:
    case ErrorCode::BuildStopped:
    case ErrorCode::BuildBusy:
    case ErrorCode::SizeLimit:
        return FormatString(IDS_ERR_FILE_SAVE, error.detail);
    }
    // Reached only by a code value that no case names, such as one made by a cast; like None it
    // gives empty text.
    return {};
}

}  // namespace tabrel::res
