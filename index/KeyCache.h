#pragma once
// The key cache: for a large index file, a sorted table of its headwords,
// so a look-up costs a binary search and one node read instead of a scan
// of the whole file. The index format is untouched. tabrel-mkindex writes
// the table beside each large index file it makes; for other index files
// the reader makes one on first use in the user's cache folder. A table is
// checked against the index file at every use, made again when stale and
// ignored when damaged, and every answer is the one the scan gives.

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

/// Where tabrel-mkindex leaves the key table of the index file at `indexPath`.
std::string KeyTableBesidePath(const std::string& indexPath);

/// Makes the key table of the index file at `indexPath` and writes it beside
/// the file (KeyTableBesidePath), synced; false when the file cannot be read
/// or the table cannot be written. Look-ups use it, whatever path reaches
/// the index file, while the file is the one it was made from.
bool WriteKeyTableBeside(const std::string& indexPath);

/// Does what `tree.FindHeadword(key, stream)` does, with the same result,
/// the same stream position afterwards and the same exceptions, for a
/// stream that stands at the root node just after OpenIndexFile. An index
/// file of at least KeyCacheMinBytes() goes through the table beside it or,
/// when that is missing or not the file's, its key cache in the user's
/// cache folder, which is made (a whole scan, then an atomic write) when it
/// is missing, stale or damaged; when it cannot be written the answer still comes from the
/// table just made. Making a table also removes the tables of index files
/// that no longer exist.
bool FindHeadwordCached(CStringTreeIndex& tree, const char* key, CIndexStream& stream);

}  // namespace tabrel
