#include "index/ExStringList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__GLIBC__) || defined(_WIN32)
#include <malloc.h>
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
constexpr std::size_t kLargestBlockBytes = 1024 * 1024;
}  // namespace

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
    if (m_lines.capacity() * sizeof(std::string_view) > kKeptBytes) {
        freed += m_lines.capacity() * sizeof(std::string_view);
        std::vector<std::string_view>().swap(m_lines);  // clear() would keep the buffer
    }
    m_lines.clear();
    m_inUse = m_blockUsed = 0;
    m_nMaxLength = -1;
    if (freed >= kTrimBytes)
        MinimiseHeap();
}

namespace {
// The longest line's length, starting from `known` and never below it.
std::int32_t LongestFrom(const std::vector<std::string_view>& lines, std::int32_t known)
{
    constexpr std::size_t kLimit = std::numeric_limits<std::int32_t>::max();
    for (std::string_view line : lines) {
        const auto length = static_cast<std::int32_t>(std::min(line.size(), kLimit));
        if (length > known)
            known = length;
    }
    return known;
}
}  // namespace

std::int32_t CExStringList::GetMaxLength() const
{
    if (m_nMaxLength == -1)
        m_nMaxLength = LongestFrom(m_lines, -1);
    return m_nMaxLength;
}

std::int32_t CExStringList::ComputeMaxLength()
{
    m_nMaxLength = LongestFrom(m_lines, m_nMaxLength);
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
            block.size = std::max(next, bytes);
            block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
        }
        ++m_inUse;
        m_blockUsed = 0;
    }
    char* at = m_blocks[m_inUse - 1].bytes.get() + m_blockUsed;
    m_blockUsed += bytes;
    return at;
}

void CExStringList::AddTail(std::string_view line)
{
    if (line.empty()) {
        m_lines.emplace_back();
        return;
    }
    char* at = Reserve(line.size());
    std::memcpy(at, line.data(), line.size());
    m_lines.emplace_back(at, line.size());
}

}  // namespace tabrel
