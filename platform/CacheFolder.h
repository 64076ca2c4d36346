#pragma once
// The user's cache folder: files the program can always make again (key
// tables, the verdicts of table checks), kept to save work at the next start.

#include <string>

namespace tabrel {

/// $XDG_CACHE_HOME/tabrel/ when that variable holds an absolute path, else
/// ~/.cache/tabrel/; always with a trailing '/'.
std::string UserCacheDir();

/// Makes `folder` with mode 0700 when missing; false when it must not be
/// written: not a folder, or a link or folder that belongs to someone else
/// (who could then point the cached files at any file).
bool UsableCacheFolder(const std::string& folder);

}  // namespace tabrel
