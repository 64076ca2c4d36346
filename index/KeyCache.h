#pragma once
// The key cache: for a large index file, a sorted table of its headwords
// kept in the user's cache folder, so a look-up costs a binary search and
// one node read instead of a scan of the whole file. The index format is
// untouched; the table is made by the reader on first use, checked against
// the index file at every use, made again when stale and ignored when
// damaged, and every answer is the one the scan gives.

#include <cstdint>
#include <string>

#include "index/StringTreeIndex.h"

namespace tabrel {

/// Index files smaller than this are scanned (TABREL_KEY_CACHE_MIN unset).
inline constexpr std::uint64_t kDefaultKeyCacheMinBytes = 1u << 20;

/// Smallest index file, in bytes, looked up through a key cache: the value
/// of TABREL_KEY_CACHE_MIN when it is a decimal number (0: every file),
/// else kDefaultKeyCacheMinBytes.
std::uint64_t KeyCacheMinBytes();

/// Folder of the key cache files, ending in '/': $XDG_CACHE_HOME/tabrel/,
/// or ~/.cache/tabrel/ when XDG_CACHE_HOME is unset or not absolute.
std::string KeyCacheDir();

/// The key cache file of the index file at `indexPath` (made absolute).
std::string KeyCachePath(const std::string& indexPath);

/// Does what `tree.FindHeadword(key, stream)` does, with the same result,
/// the same stream position afterwards and the same exceptions, for a
/// stream that stands at the root node just after OpenIndexFile. An index
/// file of at least KeyCacheMinBytes() goes through its key cache, which is
/// made (a whole scan, then an atomic write) when it is missing, stale or
/// damaged; when it cannot be written the answer still comes from the
/// table just made. Making a table also removes the tables of index files
/// that no longer exist.
bool FindHeadwordCached(CStringTreeIndex& tree, const char* key, CIndexStream& stream);

}  // namespace tabrel
