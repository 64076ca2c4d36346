#pragma once
// Replacing a whole file so that a crash or a full disk never leaves it
// half-written: the content goes to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target.

#include <string>
#include <string_view>

namespace tabrel {

/// What a write makes durable before it returns.
enum class SyncMode {
    FileAndFolder,  ///< the content and the rename: survives a crash as written
    FileOnly,       ///< the content; the caller syncs the folder once after several files
    None,           ///< nothing: for files that are made again when lost (caches)
};

/// Writes `content` as the file `path`, keeping an existing file's
/// permissions. A symbolic link is written through: the file it names is
/// replaced and the link stays (a loop of links is refused). Returns false,
/// with the old file (if any) untouched and no temporary file left behind,
/// when anything fails.
bool WriteFileAtomically(const std::string& path, std::string_view content, SyncMode sync = SyncMode::FileAndFolder);

/// Writes `content` as the file `path` in a new file of the same folder
/// (created with O_CREAT|O_EXCL, mode 0600), renamed over the name: a
/// symbolic link or any other file at `path` is replaced, never written
/// through. Not synced; for caches, which are made again when lost.
bool ReplaceFileNoFollow(const std::string& path, std::string_view content);

/// Makes the renames done in `folder` durable; a failure is ignored (what
/// was written stays written).
void SyncFolder(const std::string& folder);

/// Makes a write beyond the process's file-size limit fail instead of
/// killing the process (SIGXFSZ), so the writers here can keep the old file
/// and report. Programs call it once at start.
void IgnoreFileSizeSignal();

/// A tag that tells this process's temporary names from another's.
std::string ProcessTag();

}  // namespace tabrel
