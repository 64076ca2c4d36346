#pragma once
// Byte layout of a key cache file: a sorted table of the headwords of one
// index file, each with the offset of the first node in stored pre-order
// that holds it, plus how a scan of the whole file ends. The identity of the
// index file it was made from (device, inode, size, modification time, a
// hash of its first and last blocks, and path) is kept in it, so a stale table is told from a current one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// The index file a key cache describes.
struct KeyCacheSource {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    /// Hash of the file's first and last blocks: a rewrite in place that
    /// keeps the size and the modification time is still told apart.
    std::uint64_t contentHash = 0;
    std::string path;

    bool operator==(const KeyCacheSource&) const = default;
};

/// The 64-bit FNV-1a hash of `bytes`: the check of a key cache header, and
/// the name of the cache file of an index file's path.
std::uint64_t Fnv1a64(std::string_view bytes);

/// How a scan that finds no headword ends.
enum class KeyCacheEnd : std::uint32_t {
    TreeEnds = 0,   ///< the tree is read to its end: not found
    Truncated = 1,  ///< the file ends inside a record: the scan throws
};

/// A headword (up to its first zero byte) and the offset of its node.
struct KeyCacheEntry {
    std::string key;
    std::uint64_t nodeStart = 0;
};

/// The file's bytes for `entries` (duplicate keys allowed: the one with
/// the lowest offset, which the scan meets first, stays). `endOffset` is
/// where the stream stands after a scan that reads the whole tree.
std::string SerializeKeyCache(const KeyCacheSource& source, KeyCacheEnd end, std::uint64_t endOffset,
                              std::vector<KeyCacheEntry> entries);

/// The index file a key cache file names, read from the start of the file
/// (its first kKeyCacheSourceBytes bytes, or all of a shorter file);
/// nothing when that header is damaged or of another version.
std::optional<KeyCacheSource> ParseKeyCacheSource(std::string_view start);
inline constexpr std::size_t kKeyCacheSourceBytes = 96 + 4096;

/// Where a key stands in a key cache table.
struct KeyCachePlace {
    std::uint64_t index = 0;  ///< the first entry whose key is not less than the key
    bool found = false;       ///< that entry's key is the key
};

/// Read access to the bytes of a key cache file, which are checked as far as
/// a look-up touches them.
class CKeyCacheView {
public:
    /// Nothing when the header is damaged, of another version, or the bytes
    /// do not have the size it gives.
    static std::optional<CKeyCacheView> Parse(std::string_view bytes);

    const KeyCacheSource& Source() const { return m_source; }

    /// How a scan that finds no headword ends, and where it leaves the stream.
    KeyCacheEnd End() const { return m_end; }
    std::uint64_t EndOffset() const { return m_endOffset; }

    std::uint64_t Count() const { return m_count; }

    /// Binary search for `key`; nothing when the table proves damaged on the
    /// way (key offsets out of order or out of range).
    std::optional<KeyCachePlace> Find(std::string_view key) const;

    /// Entry `i` (less than Count()); nothing when its offsets are damaged.
    std::optional<std::string_view> KeyAt(std::uint64_t i) const;
    std::uint64_t NodeStartAt(std::uint64_t i) const;

private:

    KeyCacheSource m_source;
    KeyCacheEnd m_end = KeyCacheEnd::TreeEnds;
    std::uint64_t m_endOffset = 0;
    std::uint64_t m_count = 0;
    std::string_view m_keyStarts;  // (count + 1) little-endian u32 offsets into m_keys
    std::string_view m_nodeStarts;  // count little-endian u64
    std::string_view m_keys;
};

}  // namespace tabrel
