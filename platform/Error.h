#pragma once
// How the core reports a failure: a code saying what went wrong and the
// path or detail it concerns. The text a user reads is made from the code
// by the string table; the core itself holds no user texts.

#include <cerrno>
#include <exception>
#include <string>
#include <utility>

namespace tabrel {

enum class ErrorCode {
    None,
    FileRead,        ///< a file could not be read to its end
    FileSeek,        ///< a position in a file could not be reached
    IndexRead,       ///< an index file could not be read
    IndexTruncated,  ///< an index file ends inside a record
    IndexVersion,    ///< an index file of another version
    FileOpen,        ///< a file could not be opened
    FileSave,        ///< a file could not be written
    TextTooLarge,    ///< a text did not fit in the memory the process may use
    NotebookUnavailable,  ///< the notebook file cannot be opened, is damaged or read-only
    NotebookNewer,        ///< the notebook file is of a newer schema
    NotebookWrite,        ///< a look-up could not be written to the notebook
    BookEncrypted,   ///< a book encrypted for a reading system of its seller
    BookDamaged,     ///< a book's archive is damaged
    BookNoPackage,   ///< a book without the package document that lists its chapters
    BookTooLarge,    ///< a book with an entry that expands beyond the limits
    // What the system said about a file or folder (ErrorFromErrno).
    NotFound,            ///< no such file or folder
    PermissionDenied,    ///< the file or folder may not be read or written
    NoSpace,             ///< the disk or the user's quota is full
    ReadOnlyFileSystem,  ///< the file system takes no writes
    // Inputs of an index build that cannot be used.
    NoDictionaries,   ///< no dictionary file given
    TooManyFiles,     ///< more dictionary files than FileIDs; the detail is their number
    NotRegularFile,   ///< a dictionary path names something other than a file
    FileTooLarge,     ///< a dictionary file of 2 GiB or more
    PathTooLong,      ///< a dictionary path longer than the reader takes
    PathUnusable,     ///< a dictionary path ending in a blank or holding a line break
    FolderCreate,     ///< a folder could not be made
    BuildStopped,     ///< a build stopped on request before the step in the detail
    BuildBusy,        ///< another build of the index directory in the detail holds its lock
    SizeLimit,        ///< a write passed the file size limit the system sets for the process
};

struct Error {
    ErrorCode code = ErrorCode::None;
    std::string detail;  ///< the path concerned, or other detail; bytes as they are

    explicit operator bool() const { return code != ErrorCode::None; }
    friend bool operator==(const Error&, const Error&) = default;
};

/// The code for the system's error number `err` where one says more than
/// the operation failed, else `otherwise`.
inline ErrorCode ErrorCodeFromErrno(int err, ErrorCode otherwise)
{
    switch (err) {
    case ENOENT:
        return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
        return ErrorCode::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return ErrorCode::NoSpace;
    case EROFS:
        return ErrorCode::ReadOnlyFileSystem;
    case EFBIG:
        return ErrorCode::SizeLimit;
    default:
        return otherwise;
    }
}

/// An Error for `detail` from the system's error number (ErrorCodeFromErrno).
inline Error ErrorFromErrno(int err, ErrorCode otherwise, std::string detail)
{
    return {ErrorCodeFromErrno(err, otherwise), std::move(detail)};
}

/// Thrown by the core's readers inside a long operation and caught at the
/// operation's boundary, which reports the Error it carries.
class CCoreError : public std::exception {
public:
    explicit CCoreError(Error error) : m_error(std::move(error)) {}
    const Error& GetError() const { return m_error; }
    const char* what() const noexcept override { return m_error.detail.c_str(); }

private:
    Error m_error;
};

}  // namespace tabrel
