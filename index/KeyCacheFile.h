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

/// Where a key cache table's bytes come from: the file, read as far as a
/// look-up needs it, or a table just made in memory.
class CKeyCacheBytes {
public:
    virtual ~CKeyCacheBytes() = default;
    virtual std::uint64_t Size() const = 0;
    /// Copies the `n` bytes at `at` to `out`; false when they are not there.
    virtual bool Read(std::uint64_t at, std::size_t n, char* out) const = 0;
};

/// A table held in memory (the caller keeps the bytes).
class CKeyCacheMemory : public CKeyCacheBytes {
public:
    explicit CKeyCacheMemory(std::string_view bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t at, std::size_t n, char* out) const override;

private:
    std::string_view m_bytes;
};

/// Read access to the bytes of a key cache file, which are checked as far as
/// a look-up touches them. Reads only the header and the entries a search
/// visits; `bytes` must outlive the view.
class CKeyCacheView {
public:
    /// Nothing when the header is damaged, of another version, or the bytes
    /// do not have the size it gives.
    static std::optional<CKeyCacheView> Parse(const CKeyCacheBytes& bytes);

    const KeyCacheSource& Source() const { return m_source; }
    /// How a scan that finds no headword ends, and where it leaves the stream.
    KeyCacheEnd End() const { return m_end; }
    std::uint64_t EndOffset() const { return m_endOffset; }
    std::uint64_t Count() const { return m_count; }

    /// Binary search for `key`; nothing when the table proves damaged on the
    /// way (key offsets out of order or out of range, bytes gone).
    std::optional<KeyCachePlace> Find(std::string_view key) const;
    /// Entry `i` (less than Count()); nothing when its offsets are damaged.
    std::optional<std::string> KeyAt(std::uint64_t i) const;
    std::optional<std::uint64_t> NodeStartAt(std::uint64_t i) const;

private:
    std::optional<std::uint64_t> LoadAt(std::uint64_t at, std::size_t width) const;

    const CKeyCacheBytes* m_bytes = nullptr;
    KeyCacheSource m_source;
    KeyCacheEnd m_end = KeyCacheEnd::TreeEnds;
    std::uint64_t m_endOffset = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_keyStartsAt = 0;  // (count + 1) little-endian u32 offsets into the keys
    std::uint64_t m_nodeStartsAt = 0;  // count little-endian u64
    std::uint64_t m_keysAt = 0;
    std::uint64_t m_keyBytes = 0;
};

}  // namespace tabrel
