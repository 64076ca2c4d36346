#include "index/ExStringList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tabrel {
namespace {

// Hands freed heap pages back to the operating system after a large list
// (a whole dictionary text, say) has been dropped.
void MinimiseHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(_WIN32)
    _heapmin();
#endif
}

}  // namespace

namespace {
// Blocks grow from small (a few result lines) to large (a whole book).
constexpr std::size_t kFirstBlockBytes = 4 * 1024;
constexpr std::size_t kLargestBlockBytes = 8 * 1024 * 1024;
// From this size a block is mapped on its own: a whole text fills one
// after another, and a page fault a 4 KiB page would cost more than
// copying the text in.
constexpr std::size_t kMappedBlockBytes = 2 * 1024 * 1024;

// `size` bytes for a block, mapped when large and faulted in at once;
// nullptr when that fails.
char* AllocateMapped(std::size_t size)
{
#if defined(__linux__)
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    ::madvise(at, size, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
    ::madvise(at, size, MADV_POPULATE_WRITE);  // one call instead of a fault a page; fails harmlessly where unknown
#endif
    return static_cast<char*>(at);
#else
    (void)size;
    return nullptr;
#endif
}
}  // namespace

void CExStringList::BlockFree::operator()(char* bytes) const
{
#if defined(__linux__)
    if (mapped > 0) {
        ::munmap(bytes, mapped);
        return;
    }
#endif
    delete[] bytes;
}

void CExStringList::Clear()
{
    // Lines and blocks beyond what is kept are freed.
    std::size_t freed = 0;
    std::size_t kept = 0;
    std::size_t keep = 0;
    while (keep < m_blocks.size() && kept + m_blocks[keep].size <= kKeptBytes)
        kept += m_blocks[keep++].size;
    for (std::size_t i = keep; i < m_blocks.size(); ++i)
        freed += m_blocks[i].size;
    m_blocks.resize(keep);
    // The index of the first groups is kept too, up to as many bytes.
    constexpr std::size_t kGroupBytes = kGroupLines * sizeof(std::uint32_t);
    for (Group& group : m_groups) {
        if (!group.ends)
            continue;  // lines never made: no index of their own
        if ((m_spareEnds.size() + 1) * kGroupBytes <= kKeptBytes)
            m_spareEnds.push_back(std::move(group.ends));
        else
            freed += kGroupBytes;
    }
    if (m_groups.capacity() * sizeof(Group) > kKeptBytes) {
        freed += m_groups.capacity() * sizeof(Group);
        std::vector<Group>().swap(m_groups);  // clear() would keep the buffer
    }
    m_groups.clear();
    m_held.clear();
    m_convertLater = nullptr;
    m_count = 0;
    m_inUse = m_blockUsed = 0;
    m_nMaxLength = -1;
    if (freed >= kTrimBytes)
        MinimiseHeap();
}

std::int32_t CExStringList::GetMaxLength() const
{
    if (m_nMaxLength == -1)
        m_nMaxLength = const_cast<CExStringList*>(this)->ComputeMaxLength();
    return m_nMaxLength;
}

std::int32_t CExStringList::ComputeMaxLength()
{
    // Group by group: a line's length is its end less the one before, or
    // its end where it starts a run.
    constexpr std::size_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::size_t longest = 0;
    bool any = false;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        const std::size_t lines = std::min(kGroupLines, m_count - g * kGroupLines);
        if (group.later.load(std::memory_order_acquire)) {
            longest = std::max<std::size_t>(longest, group.laterLongest);
            any = true;
            continue;
        }
        std::size_t run = 0;  // the next run after the one in force
        std::uint32_t begin = 0;
        for (std::size_t k = 0; k < lines; ++k) {
            if (run < group.runs.size() && group.runs[run].first == k) {
                begin = 0;
                ++run;
            }
            longest = std::max<std::size_t>(longest, EndOf(group.ends[k]) - begin);
            begin = NextBegin(group.ends[k]);
            any = true;
        }
    }
    if (any)
        m_nMaxLength = std::max(m_nMaxLength, static_cast<std::int32_t>(std::min(longest, kLimit)));
    return m_nMaxLength;
}

char* CExStringList::Reserve(std::size_t bytes)
{
    if (m_inUse == 0 || m_blocks[m_inUse - 1].size - m_blockUsed < bytes) {
        // The next block, twice the last up to the largest size, or a line's
        // size when that is more; a kept block serves when it is large enough.
        const std::size_t next = m_inUse == 0 ? kFirstBlockBytes : std::min(m_blocks[m_inUse - 1].size * 2, kLargestBlockBytes);
        if (m_inUse == m_blocks.size())
            m_blocks.emplace_back();
        Block& block = m_blocks[m_inUse];
        if (block.size < bytes) {
            const std::size_t size = std::max(next, bytes);
            block.bytes.reset();
            block.size = 0;
            char* mapped = size >= kMappedBlockBytes ? AllocateMapped(size) : nullptr;
            if (mapped)
                block.bytes = std::unique_ptr<char[], BlockFree>(mapped, BlockFree{size});
            else
                block.bytes = std::unique_ptr<char[], BlockFree>(new char[size], BlockFree{});
            block.size = size;
        }
        ++m_inUse;
        m_blockUsed = 0;
    }
    char* at = m_blocks[m_inUse - 1].bytes.get() + m_blockUsed;
    m_blockUsed += bytes;
    return at;
}

void CExStringList::MakeLaterLines()
{
    if (m_count % kGroupLines != 0 && m_groups.back().later.load(std::memory_order_relaxed) &&
        !ConvertGroup(m_groups.size() - 1))
        throw std::bad_alloc();
}

void CExStringList::AddTail(std::string_view line)
{
    if (line.size() > kEndMask)
        throw std::bad_alloc();  // one line of 1 GiB: more than any pane can take
    MakeLaterLines();
    // The bytes first, so a failed allocation leaves the list as it was.
    char* at = nullptr;
    if (!line.empty()) {
        at = Reserve(line.size());
        std::memcpy(at, line.data(), line.size());
    } else if (m_inUse > 0) {
        at = m_blocks[m_inUse - 1].bytes.get() + m_blockUsed;
    }
    AddLineAt(at, line.size(), true);
}

void CExStringList::AddInPlace(std::string_view line)
{
    if (line.size() > kEndMask)
        throw std::bad_alloc();
    MakeLaterLines();
    AddLineAt(line.data(), line.size(), false);
}

void CExStringList::SetConvertLater(ConvertLater convert)
{
    m_convertLater = std::move(convert);
    if (!m_convertMutex)
        m_convertMutex = std::make_unique<std::mutex>();
}

void CExStringList::AddLater(std::string_view source, std::string_view line)
{
    const std::size_t k = m_count % kGroupLines;
    if (m_convertLater && line.size() <= kEndMask && !source.empty()) {
        if (k == 0) {
            m_groups.emplace_back();
            Group& group = m_groups.back();
            group.base = source.data();
            group.laterEnd = source.data() + source.size();
            group.laterLongest = static_cast<std::uint32_t>(line.size());
            group.later.store(true, std::memory_order_release);
            ++m_count;
            return;
        }
        Group& group = m_groups.back();
        if (group.later.load(std::memory_order_relaxed) && source.data() == group.laterEnd) {
            group.laterEnd += source.size();
            group.laterLongest = std::max(group.laterLongest, static_cast<std::uint32_t>(line.size()));
            ++m_count;
            return;
        }
    }
    AddTail(line);
}

bool CExStringList::ConvertGroup(std::size_t g) const
{
    // Reading is const; making the lines a reader asks for is not.
    auto& self = const_cast<CExStringList&>(*this);
    const std::lock_guard lock(*m_convertMutex);
    Group& group = self.m_groups[g];
    if (!group.later.load(std::memory_order_relaxed))
        return true;  // made meanwhile by another reader
    try {
        std::string converted;
        m_convertLater(std::string_view(group.base, static_cast<std::size_t>(group.laterEnd - group.base)), converted);
        std::unique_ptr<std::uint32_t[]> ends = std::make_unique_for_overwrite<std::uint32_t[]>(kGroupLines);
        char* const at = converted.empty() ? nullptr : self.Reserve(converted.size());
        // Each line up to its line feed, without the CR before it, up to its
        // first zero byte: as the reading cut them. A source that changed
        // since gives as many lines all the same, the missing ones empty.
        const std::size_t lines = std::min(kGroupLines, m_count - g * kGroupLines);
        std::string_view rest = converted;
        std::uint32_t used = 0;
        for (std::size_t k = 0; k < lines; ++k) {
            const void* lf = std::memchr(rest.data(), '\n', rest.size());
            const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data()) : rest.size();
            std::string_view line = rest.substr(0, end);
            if (lf && !line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (const void* zero = std::memchr(line.data(), '\0', line.size()))
                line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));
            if (!line.empty())
                std::memcpy(at + used, line.data(), line.size());
            used += static_cast<std::uint32_t>(line.size());
            ends[k] = used;
            rest.remove_prefix(std::min(rest.size(), end + 1));
        }
        self.m_blockUsed -= converted.size() - used;  // the line ends left out, given back
        group.base = at;
        group.ends = std::move(ends);
        group.runs.clear();
        group.later.store(false, std::memory_order_release);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CExStringList::AddLineAt(const char* at, std::size_t size, bool copied)
{
    const std::uint32_t k = static_cast<std::uint32_t>(m_count % kGroupLines);
    if (k == 0) {
        // A new group, with a kept index array when there is one.
        std::unique_ptr<std::uint32_t[]> ends =
            m_spareEnds.empty() ? std::make_unique_for_overwrite<std::uint32_t[]>(kGroupLines) : nullptr;
        m_groups.emplace_back();
        if (!ends) {
            ends = std::move(m_spareEnds.back());
            m_spareEnds.pop_back();
        }
        m_groups.back().ends = std::move(ends);
        m_groups.back().base = at;
        m_groups.back().ends[0] = static_cast<std::uint32_t>(size);
        ++m_count;
        return;
    }
    Group& group = m_groups.back();
    // Where the run in force begins and where its last line ends.
    const char* base = group.runs.empty() ? group.base : group.runs.back().base;
    const std::uint32_t runEnd = EndOf(group.ends[k - 1]);
    // A line goes on in the run when it follows the run's last line at most
    // three bytes on (a copied one: right after it), and the run stays
    // within the bits of an end. An empty copied line stands anywhere.
    const std::uintptr_t expected = reinterpret_cast<std::uintptr_t>(base) + runEnd;
    const std::uintptr_t found = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t gap = found - expected;
    if (copied && size == 0) {
        group.ends[k] = runEnd;
    } else if (found >= expected && gap <= (copied ? 0u : 3u) && runEnd + gap + size <= kEndMask) {
        group.ends[k - 1] |= static_cast<std::uint32_t>(gap) << kGapShift;
        group.ends[k] = static_cast<std::uint32_t>(runEnd + gap + size);
    } else {
        group.runs.push_back({k, at});  // elsewhere: a new run
        group.ends[k] = static_cast<std::uint32_t>(size);
    }
    ++m_count;
}

}  // namespace tabrel
