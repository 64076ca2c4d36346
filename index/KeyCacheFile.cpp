/*
 * Writes and reads the key cache. SerializeKeyCache lays out a 96-byte header, then the source
 * path, count + 1 u32 key offsets, count u64 node offsets and the key bytes. The header ends with
 * an FNV-1a check over its first 88 bytes plus the path, and ParseKeyCacheSource verifies that
 * check before it uses any field. CKeyCacheView::Parse reads only the header and path, requires
 * the stated sizes to add up to exactly the bytes present, and records where each table starts.
 * Find, KeyAt and NodeStartAt then read single entries on demand.
 */
#include "index/KeyCacheFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "index/IndexFormat.h"
#include "platform/LittleEndian.h"

namespace tabrel {
namespace {

constexpr char kMagic[8] = {'T', 'a', 'b', 'K', 'e', 'y', 's', '\n'};
constexpr std::uint32_t kVersion = 3;  // 3: the content hash taken a word at a time
// magic, version, end, device, inode, size, mtime, end offset, count, key
// bytes, path bytes, content hash, check
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 9 * 8 + 8;
// The header's 96 bytes plus room for a path of up to 4096 bytes: the most ParseKeyCacheSource is
// handed.
static_assert(kKeyCacheSourceBytes == kHeaderBytes + 4096);
// The check is the header's last u64, at offset 88. It covers every byte before it plus the path
// that follows the header.
constexpr std::size_t kCheckAt = kHeaderBytes - 8;

void AppendU64(std::string& out, std::uint64_t v)
{
    AppendLittleEndian(out, v);
}

// Checks no bounds: callers first make sure `at + width` lies inside `bytes`. Any width other than
// 4 reads eight bytes.
std::uint64_t LoadLe(std::string_view bytes, std::size_t at, std::size_t width)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return width == 4 ? LoadLittleEndian<std::uint32_t>(p) : LoadLittleEndian<std::uint64_t>(p);
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes)
{
    // The 64-bit FNV-1a offset basis and prime. Each byte is taken as unsigned, so bytes above
    // 0x7f hash alike whatever the signedness of char.
    std::uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string SerializeKeyCache(const KeyCacheSource& source, KeyCacheEnd end, std::uint64_t endOffset,
                              std::vector<KeyCacheEntry> entries)
{
    // Sorted by key and then by offset: of equal keys the first in stored
    // pre-order, the one the scan meets first, stays.
    std::sort(entries.begin(), entries.end(), [](const KeyCacheEntry& a, const KeyCacheEntry& b) {
        return a.key != b.key ? a.key < b.key : a.nodeStart < b.nodeStart;
    });
    // For ("a",40) and ("a",12), the sort puts ("a",12) first and unique keeps it, dropping
    // ("a",40).
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const KeyCacheEntry& a, const KeyCacheEntry& b) { return a.key == b.key; }),
                  entries.end());
    std::string keys;
    std::string starts;
    std::string nodes;
    // Each entry adds its key's start and its node offset. The AppendU32 after the loop adds the
    // end of the last key, so key i spans starts[i] to starts[i + 1]; keys "ab" and "c" give
    // starts 0, 2, 3 and key bytes "abc".
    for (const KeyCacheEntry& e : entries) {
        AppendU32(starts, static_cast<std::uint32_t>(keys.size()));
        AppendU64(nodes, e.nodeStart);
        keys += e.key;
    }
    AppendU32(starts, static_cast<std::uint32_t>(keys.size()));

    std::string out(kMagic, sizeof kMagic);
    AppendU32(out, kVersion);
    AppendU32(out, static_cast<std::uint32_t>(end));
    AppendU64(out, source.device);
    AppendU64(out, source.inode);
    AppendU64(out, source.size);
    AppendU64(out, static_cast<std::uint64_t>(source.mtimeNs));
    AppendU64(out, endOffset);
    AppendU64(out, entries.size());
    AppendU64(out, keys.size());
    AppendU64(out, source.path.size());
    AppendU64(out, source.contentHash);
    // Taken while `out` still holds only the first 88 header bytes, which is exactly what
    // ParseKeyCacheSource hashes up to kCheckAt.
    AppendU64(out, Fnv1a64(out + source.path));  // the header's own check: a damaged one is not trusted
    out += source.path;
    out += starts;
    out += nodes;
    out += keys;
    return out;
}

std::optional<KeyCacheSource> ParseKeyCacheSource(std::string_view start)
{
    if (start.size() < kHeaderBytes || std::memcmp(start.data(), kMagic, sizeof kMagic) != 0 ||
        LoadLe(start, 8, 4) != kVersion)
        return std::nullopt;
    const std::uint64_t pathBytes = LoadLe(start, 72, 8);
    // Compared with the bytes after the header, so no sum is formed. A path longer than what was
    // passed in fails here.
    if (pathBytes > start.size() - kHeaderBytes)
        return std::nullopt;
    const std::string_view path = start.substr(kHeaderBytes, pathBytes);
    if (LoadLe(start, kCheckAt, 8) != Fnv1a64(std::string(start.substr(0, kCheckAt)) + std::string(path)))
        return std::nullopt;
    KeyCacheSource source;
    source.device = LoadLe(start, 16, 8);
    source.inode = LoadLe(start, 24, 8);
    source.size = LoadLe(start, 32, 8);
    source.mtimeNs = static_cast<std::int64_t>(LoadLe(start, 40, 8));
    source.contentHash = LoadLe(start, 80, 8);
    source.path = std::string(path);
    return source;
}

bool CKeyCacheMemory::Read(std::uint64_t at, std::size_t n, char* out) const
{
    // Testing `at` first keeps `size - at` from wrapping below zero.
    if (at > m_bytes.size() || n > m_bytes.size() - at)
        return false;
    std::memcpy(out, m_bytes.data() + at, n);
    return true;
}

std::optional<CKeyCacheView> CKeyCacheView::Parse(const CKeyCacheBytes& bytes)
{
    const std::uint64_t size = bytes.Size();
    std::string header(kHeaderBytes, '\0');
    // size is checked before Read so that the later `size - kHeaderBytes` cannot wrap.
    if (size < kHeaderBytes || !bytes.Read(0, kHeaderBytes, header.data()))
        return std::nullopt;
    const std::uint64_t pathBytes = LoadLe(header, 72, 8);
    if (pathBytes > size - kHeaderBytes)
        return std::nullopt;
    // The buffer grows to hold the path, because the check covers the header and path together.
    header.resize(kHeaderBytes + pathBytes);
    if (!bytes.Read(kHeaderBytes, pathBytes, header.data() + kHeaderBytes))
        return std::nullopt;
    std::optional<KeyCacheSource> source = ParseKeyCacheSource(header);
    if (!source)
        return std::nullopt;
    CKeyCacheView view;
    view.m_bytes = &bytes;
    view.m_source = std::move(*source);
    const std::uint64_t end = LoadLe(header, 12, 4);
    if (end > static_cast<std::uint32_t>(KeyCacheEnd::Truncated))
        return std::nullopt;
    view.m_end = static_cast<KeyCacheEnd>(end);
    view.m_endOffset = LoadLe(header, 48, 8);
    view.m_count = LoadLe(header, 56, 8);
    view.m_keyBytes = LoadLe(header, 64, 8);
    // Every size is checked against what is there before any sum is formed.
    const std::uint64_t rest = size - kHeaderBytes;
    // An entry takes at least 12 bytes (a u32 key offset and a u64 node offset), so count is
    // bounded by rest / 12 before 12 * count + 4 is formed. The sizes must then match rest
    // exactly: a 10-byte path, 2 entries and 3 key bytes need rest = 10 + 3 + 12 + 16 = 41.
    if (view.m_count > rest / 12 || view.m_keyBytes > rest ||
        view.m_keyBytes > std::numeric_limits<std::uint32_t>::max() ||
        pathBytes + view.m_keyBytes + 4 * (view.m_count + 1) + 8 * view.m_count != rest)
        return std::nullopt;
    view.m_keyStartsAt = kHeaderBytes + pathBytes;
    view.m_nodeStartsAt = view.m_keyStartsAt + 4 * (view.m_count + 1);
    view.m_keysAt = view.m_nodeStartsAt + 8 * view.m_count;
    return view;
}

std::optional<std::uint64_t> CKeyCacheView::LoadAt(std::uint64_t at, std::size_t width) const
{
    char raw[8];
    if (!m_bytes->Read(at, width, raw))
        return std::nullopt;
    return LoadLe(std::string_view(raw, width), 0, width);
}

std::optional<std::string> CKeyCacheView::KeyAt(std::uint64_t i) const
{
    char raw[8];
    // One read fetches starts[i] and starts[i + 1]; i + 1 is at most count, the offset table's
    // last slot.
    if (!m_bytes->Read(m_keyStartsAt + 4 * i, 8, raw))
        return std::nullopt;
    const std::uint64_t from = LoadLe(std::string_view(raw, 8), 0, 4);
    const std::uint64_t to = LoadLe(std::string_view(raw, 8), 4, 4);
    // Offsets that run backwards or past the key bytes mark the table damaged, so no stray bytes
    // are read.
    if (from > to || to > m_keyBytes)
        return std::nullopt;
    std::string key(static_cast<std::size_t>(to - from), '\0');
    if (!m_bytes->Read(m_keysAt + from, key.size(), key.data()))
        return std::nullopt;
    return key;
}

std::optional<std::uint64_t> CKeyCacheView::NodeStartAt(std::uint64_t i) const
{
    return LoadAt(m_nodeStartsAt + 8 * i, 8);
}

std::optional<KeyCachePlace> CKeyCacheView::Find(std::string_view key) const
{
    // A lower-bound search that reads one key per step. With keys "a", "c", "e", looking up "d"
    // ends at index 2 with found false, and "c" ends at index 1 with found true; when every key is
    // less, index is count.
    std::uint64_t lo = 0;
    std::uint64_t hi = m_count;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        const auto k = KeyAt(mid);
        if (!k)
            return std::nullopt;
        if (*k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    KeyCachePlace place;
    place.index = lo;
    if (lo < m_count) {
        const auto k = KeyAt(lo);
        if (!k)
            return std::nullopt;
        place.found = *k == key;
    }
    return place;
}

}  // namespace tabrel
