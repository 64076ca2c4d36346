#include "index/KeyCacheFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "index/IndexFormat.h"
#include "platform/LittleEndian.h"

namespace tabrel {
namespace {

constexpr char kMagic[8] = {'T', 'a', 'b', 'K', 'e', 'y', 's', '\n'};
constexpr std::uint32_t kVersion = 2;
// magic, version, end, device, inode, size, mtime, end offset, count, key
// bytes, path bytes, content hash, check
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 9 * 8 + 8;
static_assert(kKeyCacheSourceBytes == kHeaderBytes + 4096);
constexpr std::size_t kCheckAt = kHeaderBytes - 8;

void AppendU64(std::string& out, std::uint64_t v)
{
    AppendLittleEndian(out, v);
}

std::uint64_t LoadLe(std::string_view bytes, std::size_t at, std::size_t width)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return width == 4 ? LoadLittleEndian<std::uint32_t>(p) : LoadLittleEndian<std::uint64_t>(p);
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes)
{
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
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const KeyCacheEntry& a, const KeyCacheEntry& b) { return a.key == b.key; }),
                  entries.end());
    std::string keys;
    std::string starts;
    std::string nodes;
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

std::optional<CKeyCacheView> CKeyCacheView::Parse(std::string_view bytes)
{
    std::optional<KeyCacheSource> source = ParseKeyCacheSource(bytes);
    if (!source)
        return std::nullopt;
    CKeyCacheView view;
    view.m_source = std::move(*source);
    const std::uint64_t end = LoadLe(bytes, 12, 4);
    if (end > static_cast<std::uint32_t>(KeyCacheEnd::Truncated))
        return std::nullopt;
    view.m_end = static_cast<KeyCacheEnd>(end);
    view.m_endOffset = LoadLe(bytes, 48, 8);
    view.m_count = LoadLe(bytes, 56, 8);
    const std::uint64_t keyBytes = LoadLe(bytes, 64, 8);
    const std::uint64_t pathBytes = view.m_source.path.size();
    // Every size is checked against what is there before any sum is formed.
    const std::uint64_t rest = bytes.size() - kHeaderBytes;
    if (view.m_count > rest / 12 || keyBytes > rest || keyBytes > std::numeric_limits<std::uint32_t>::max() ||
        pathBytes + keyBytes + 4 * (view.m_count + 1) + 8 * view.m_count != rest)
        return std::nullopt;
    std::size_t at = kHeaderBytes + pathBytes;
    view.m_keyStarts = bytes.substr(at, 4 * (view.m_count + 1));
    at += view.m_keyStarts.size();
    view.m_nodeStarts = bytes.substr(at, 8 * view.m_count);
    at += view.m_nodeStarts.size();
    view.m_keys = bytes.substr(at);
    return view;
}

std::optional<std::string_view> CKeyCacheView::KeyAt(std::uint64_t i) const
{
    const std::uint64_t from = LoadLe(m_keyStarts, 4 * i, 4);
    const std::uint64_t to = LoadLe(m_keyStarts, 4 * (i + 1), 4);
    if (from > to || to > m_keys.size())
        return std::nullopt;
    return m_keys.substr(from, to - from);
}

std::uint64_t CKeyCacheView::NodeStartAt(std::uint64_t i) const
{
    return LoadLe(m_nodeStarts, 8 * i, 8);
}

std::optional<KeyCachePlace> CKeyCacheView::Find(std::string_view key) const
{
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
