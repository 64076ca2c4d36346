#include "index/KeyCache.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "index/IndexFiles.h"
#include "index/KeyCacheFile.h"
#include "platform/AtomicFile.h"
#include "platform/CacheFolder.h"
#include "platform/NumberText.h"
#include "platform/PagedFile.h"
#include "platform/RegularFile.h"

namespace tabrel {
namespace {

// A key cache file, read in blocks as look-ups touch them, and which file it
// is. Tables are read, never mapped: a table truncated or rewritten in place
// by someone else then cannot fault the reader, it only fails its checks.
class CTableFile : public CKeyCacheBytes {
public:
    explicit CTableFile(const std::string& path) : m_file(path) {}

    bool IsUsable() const { return m_file.IsOpen() && m_file.Size() > 0; }
    std::uint64_t Size() const override { return m_file.Size(); }
    bool Read(std::uint64_t at, std::size_t n, char* out) const override { return m_file.Read(at, n, out); }

    // Device, inode, size, modification and change times: a table replaced
    // by a rename differs in its inode, one rewritten in place at least in
    // its change time.
    using FileIdentity = std::array<std::int64_t, 5>;
    static FileIdentity Identity(const struct stat& st)
    {
        return {static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino),
                static_cast<std::int64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }
    FileIdentity GetIdentity() const { return Identity(m_file.Status()); }

private:
    CPagedFile m_file;
};

// Key cache files stay open, with the blocks read so far, from one look-up
// to the next: reading a table for every look-up cost more than the look-up
// through it. A table serves while its path still names the same file; the
// few tables of one dictionary's index files are kept, the oldest let go.
std::shared_ptr<const CTableFile> KeptTable(const std::string& path)
{
    constexpr std::size_t kKept = 16;
    static std::mutex mutex;
    static std::vector<std::pair<std::string, std::shared_ptr<const CTableFile>>> kept;  // most recent first

    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& entry) { return entry.first == path; });
    if (it != kept.end()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && it->second->GetIdentity() == CTableFile::Identity(st)) {
            std::rotate(kept.begin(), it, it + 1);
            return kept.front().second;
        }
        kept.erase(it);
    }
    // A table not kept is opened at once: opening tells whether it exists.
    auto table = std::make_shared<const CTableFile>(path);
    if (!table->IsUsable())
        return nullptr;
    kept.emplace(kept.begin(), path, table);
    if (kept.size() > kKept)
        kept.pop_back();
    return table;
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

// The hash of the index file's path: one cache file per index file.
std::string PathHash(const std::string& path)
{
    std::string hex;
    AppendHex16(hex, Fnv1a64(path));
    return hex;
}

// Whether entry `i` of the table names a node that holds its key; the
// stream is then at that node's first posting.
bool EntryHolds(CStringTreeIndex& tree, CIndexStream& stream, const CKeyCacheView& view, std::uint64_t i)
{
    const std::optional<std::string> key = view.KeyAt(i);
    const std::optional<std::uint64_t> nodeStart = view.NodeStartAt(i);
    if (!key || !nodeStart)
        return false;
    try {
        stream.Seek(*nodeStart);
        return tree.ReadNodeHead(key->c_str(), stream);
    } catch (const CIndexReadError&) {
        return false;  // an offset past the end: the table is damaged, not the index
    }
}

// Answers from the table: true or false as the scan would, nothing when the
// table proves wrong. The entries on both sides of the key are checked
// against the index, so a damaged key or offset in the table, which would
// change the answer, is found out.
std::optional<bool> Answer(CStringTreeIndex& tree, const char* key, CIndexStream& stream, const CKeyCacheView& view)
{
    const std::optional<KeyCachePlace> place = view.Find(key);
    if (!place)
        return std::nullopt;
    if (place->found)
        return EntryHolds(tree, stream, view, place->index) ? std::optional<bool>(true) : std::nullopt;
    if (place->index > 0 && !EntryHolds(tree, stream, view, place->index - 1))
        return std::nullopt;
    if (place->index < view.Count() && !EntryHolds(tree, stream, view, place->index))
        return std::nullopt;
    if (view.End() == KeyCacheEnd::Truncated)
        throw CIndexReadError({ErrorCode::IndexTruncated, stream.Path()});
    stream.Seek(view.EndOffset());
    return false;
}

// Removes the tables of index files that are gone (each build of an index
// directory writes a new generation folder), and tables that cannot be
// read. Runs only when a table is made, which is rare.
void RemoveOrphanTables(const std::filesystem::path& folder, const std::string& keep)
{
    std::error_code ec;
    std::vector<std::filesystem::path> orphans;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (p.extension() != ".keys" || p.string() == keep)
            continue;
        std::FILE* f = OpenRegularFile(p.string());
        if (!f)
            continue;  // gone meanwhile, or not ours to judge
        std::string start(kKeyCacheSourceBytes, '\0');
        start.resize(std::fread(start.data(), 1, start.size(), f));
        std::fclose(f);
        const std::optional<KeyCacheSource> source = ParseKeyCacheSource(start);
        std::error_code exists;
        if (!source || !std::filesystem::exists(source->path, exists))
            orphans.push_back(p);
    }
    for (const std::filesystem::path& p : orphans)
        std::filesystem::remove(p, ec);
}

// Scans the whole tree for its headwords and makes the table; nothing when
// the file cannot be read.
std::optional<std::string> MakeTable(CStringTreeIndex& tree, CIndexStream& stream, const KeyCacheSource& source)
{
    std::vector<KeyCacheEntry> entries;
    KeyCacheEnd end = KeyCacheEnd::TreeEnds;
    try {
        tree.VisitHeadwords(stream, [&](std::uint64_t nodeStart) { entries.push_back({tree.m_szNodeWord, nodeStart}); });
    } catch (const CIndexReadError& e) {
        if (e.GetError().code != ErrorCode::IndexTruncated)
            return std::nullopt;
        end = KeyCacheEnd::Truncated;
    }
    return SerializeKeyCache(source, end, stream.Tell(), std::move(entries));
}

// Makes the table and writes it to the user's cache folder (the caller then
// scans as usual when it cannot be made).
std::optional<std::string> BuildTable(CStringTreeIndex& tree, CIndexStream& stream, const KeyCacheSource& source,
                                      const std::string& cachePath)
{
    std::optional<std::string> bytes = MakeTable(tree, stream, source);
    if (!bytes)
        return std::nullopt;
    const std::string folder = std::filesystem::path(cachePath).parent_path().string();
    if (!UsableCacheFolder(folder))
        return bytes;  // answered from the table just made, nothing written
    // A new file renamed over the name, never a write through a link that
    // stands there. Not synced: a table lost or torn in a crash is found out
    // and made again, as is one that cannot be written at all.
    ReplaceFileNoFollow(cachePath, *bytes);
    RemoveOrphanTables(folder, cachePath);
    return bytes;
}

// A hash of the first and last 4 KiB of the open file of `size` bytes, read
// with pread so the stream's position stays: FNV-1a taken eight bytes at a
// time in four lanes, so the multiplications do not wait on each other (a
// byte at a time cost more than the rest of a look-up).
std::uint64_t EndsHash(int fd, std::uint64_t size, std::string_view head)
{
    constexpr std::uint64_t kBlock = 4096;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::array<std::uint64_t, 4> lanes{14695981039346656037ull, 1, 2, 3};
    alignas(8) char block[kBlock];
    const auto add = [&](std::uint64_t at, std::uint64_t n) {
        ssize_t got = static_cast<ssize_t>(n);
        if (at == 0 && head.size() == n)
            std::memcpy(block, head.data(), head.size());  // as the stream read it already
        else
            got = ::pread(fd, block, static_cast<std::size_t>(n), static_cast<off_t>(at));
        if (got <= 0)
            return;
        const auto bytes = static_cast<std::size_t>(got);
        std::memset(block + bytes, 0, (32 - bytes % 32) % 32);  // the last words filled out with zeros
        for (std::size_t i = 0; i < bytes; i += 32) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                std::uint64_t word = 0;
                std::memcpy(&word, block + i + 8 * lane, 8);
                lanes[lane] = (lanes[lane] ^ word) * kPrime;
            }
        }
        lanes[0] = (lanes[0] ^ bytes) * kPrime;  // where the zeros began
    };
    add(0, std::min(size, kBlock));
    if (size > kBlock)
        add(std::max(kBlock, size - kBlock), std::min(kBlock, size - kBlock));
    std::uint64_t h = lanes[0];
    for (std::size_t lane = 1; lane < 4; ++lane)
        h = (h ^ (lanes[lane] >> 29) ^ lanes[lane]) * kPrime;
    return h;
}

// EndsHash of the open file, worked out once per file and content in this
// process: a file is known by device, inode, size and modification and
// change times, so one rewritten in place is hashed again.
std::uint64_t KnownEndsHash(int fd, const struct stat& st, std::string_view head)
{
    using Identity = std::array<std::int64_t, 5>;
    static std::mutex mutex;
    static std::vector<std::pair<Identity, std::uint64_t>> known;
    const Identity id{static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    {
        const std::lock_guard lock(mutex);
        for (const auto& [identity, hash] : known) {
            if (identity == id)
                return hash;
        }
    }
    const std::uint64_t hash = EndsHash(fd, static_cast<std::uint64_t>(st.st_size), head);
    const std::lock_guard lock(mutex);
    if (known.size() >= 64)
        known.erase(known.begin());
    known.emplace_back(id, hash);
    return hash;
}

// The index file `stream` reads, as a table names it.
std::optional<KeyCacheSource> SourceOf(const CIndexStream& stream)
{
    const struct stat& st = stream.Status();
    KeyCacheSource source;
    source.device = st.st_dev;
    source.inode = st.st_ino;
    source.size = static_cast<std::uint64_t>(st.st_size);
    source.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    source.contentHash = KnownEndsHash(stream.Descriptor(), st, stream.Buffered(0, std::min<std::uint64_t>(size, 4096)));
    source.path = AbsolutePath(stream.Path());
    return source;
}

// A table beside the index file serves whatever path the file is reached by
// (a build folder may be reached through a link): the file itself must match.
bool SameFile(const KeyCacheSource& a, const KeyCacheSource& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.mtimeNs == b.mtimeNs &&
           a.contentHash == b.contentHash;
}

}  // namespace

std::uint64_t KeyCacheMinBytes()
{
    const char* env = std::getenv("TABREL_KEY_CACHE_MIN");
    if (!env || *env < '0' || *env > '9')
        return kDefaultKeyCacheMinBytes;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(env, &end, 10);
    if (errno != 0 || *end != '\0')
        return kDefaultKeyCacheMinBytes;
    return v;
}

std::string KeyCacheDir()
{
    return UserCacheDir();
}

std::string KeyCachePath(const std::string& indexPath)
{
    return KeyCacheDir() + PathHash(AbsolutePath(indexPath)) + ".keys";
}

std::string KeyTableBesidePath(const std::string& indexPath)
{
    return indexPath + ".keys";
}

bool WriteKeyTableBeside(const std::string& indexPath)
{
    IndexOpenResult index = OpenIndexFile(indexPath);
    if (index.status != IndexOpenStatus::Ok)
        return false;
    const std::optional<KeyCacheSource> source = SourceOf(*index.stream);
    if (!source)
        return false;
    CStringTreeIndex tree;
    const std::optional<std::string> bytes = MakeTable(tree, *index.stream, *source);
    return bytes && WriteFileAtomically(KeyTableBesidePath(indexPath), *bytes, SyncMode::FileOnly);
}

bool FindHeadwordCached(CStringTreeIndex& tree, const char* key, CIndexStream& stream)
{
    const std::uint64_t root = stream.Tell();
    std::optional<KeyCacheSource> source;
    if (root != 1 || !(source = SourceOf(stream)) || source->size < KeyCacheMinBytes())
        return tree.FindHeadword(key, stream);

    // The answer of the table in `bytes` when it is intact and `belongs`
    // takes the index file it names for this one.
    const auto answerFrom = [&](const CKeyCacheBytes& bytes, const auto& belongs) -> std::optional<bool> {
        const std::optional<CKeyCacheView> view = CKeyCacheView::Parse(bytes);
        if (!view || !belongs(view->Source()))
            return std::nullopt;
        return Answer(tree, key, stream, *view);
    };
    const auto sameFile = [&](const KeyCacheSource& named) { return SameFile(named, *source); };
    const auto sameFileAndPath = [&](const KeyCacheSource& named) { return named == *source; };

    // The table the build left beside the index file, then the user's own.
    if (const auto beside = KeptTable(KeyTableBesidePath(stream.Path()))) {
        if (const std::optional<bool> found = answerFrom(*beside, sameFile))
            return *found;
    }
    const std::string cachePath = KeyCacheDir() + PathHash(source->path) + ".keys";
    if (const auto own = KeptTable(cachePath)) {
        if (const std::optional<bool> found = answerFrom(*own, sameFileAndPath))
            return *found;
    }
    // Missing, stale or damaged: made again from a scan of the whole file.
    stream.Seek(root);
    if (const std::optional<std::string> bytes = BuildTable(tree, stream, *source, cachePath)) {
        if (const std::optional<bool> found = answerFrom(CKeyCacheMemory(*bytes), sameFileAndPath))
            return *found;
    }
    stream.Seek(root);
    return tree.FindHeadword(key, stream);
}

}  // namespace tabrel
