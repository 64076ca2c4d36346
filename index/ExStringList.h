#pragma once
// Ordered list of code page 932 byte strings that caches the length of its
// longest string, for the panes' horizontal scroll extent.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// The text lines and the result lines of a document. The bytes of the
/// lines are packed into large blocks that never move, and each line is
/// four bytes of index: where it ends, counted from the start of its group
/// of lines. A text of many short lines costs little more than its size,
/// and a pane reaches line k directly when it paints. The lines of a large
/// converted text may be made only when first read, a group at a time
/// (AddLater).
class CExStringList {
public:
    /// Walks the lines in order; each is read as a view, as GetAt gives it.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const CExStringList* list, std::size_t index) : m_list(list), m_index(index) {}
        std::string_view operator*() const { return m_list->GetAt(m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const CExStringList* m_list = nullptr;
        std::size_t m_index = 0;
    };

    CExStringList() = default;
    CExStringList(CExStringList&&) noexcept = default;
    CExStringList& operator=(CExStringList&&) noexcept = default;
    CExStringList(const CExStringList&) = delete;
    CExStringList& operator=(const CExStringList&) = delete;

    /// Removes every string and forgets the cached maximum. The first blocks,
    /// up to kKeptBytes, are kept for the next lines: a look-up clears the
    /// result list and fills it again, and fresh memory would cost a page
    /// fault a page. Dropping a large list (kTrimBytes or more, a whole
    /// text) also gives unused heap memory back to the operating system; a
    /// small one leaves the heap as it is, since trimming walks the whole
    /// heap and the next look-up would only fault the pages in again.
    void Clear();

    static constexpr std::size_t kKeptBytes = 512u << 10;
    static constexpr std::size_t kTrimBytes = 8u << 20;

    /// Cached length of the longest string; computes it when not yet known.
    /// An empty list reports -1.
    std::int32_t GetMaxLength() const;

    /// Raises the cached maximum to the longest string's length and returns it.
    /// Starts from the cached value and never lowers it.
    std::int32_t ComputeMaxLength();

    /// Appends a copy of `line`. Does not touch the cached maximum.
    void AddTail(std::string_view line);

    /// Appends `line` without copying it: its bytes must stay where they are
    /// as long as the list holds them, which Hold arranges. Lines added so
    /// one after another, with at most three bytes between them (a line
    /// end), take four bytes each, as copied lines do.
    void AddInPlace(std::string_view line);

    /// Turns the bytes of whole lines as a text gave them (each ending in
    /// its line feed) into their code page 932 bytes, with the line feeds.
    using ConvertLater = std::function<void(std::string_view source, std::string& converted)>;

    /// Sets how lines added by AddLater are made when first read; until
    /// Clear.
    void SetConvertLater(ConvertLater convert);

    /// Appends a line made only when first read: `source` is where it lies
    /// in the text (ending in its line feed; it must stay, as for
    /// AddInPlace) and `line` what it converts to now, for its length. A
    /// group of such lines, each right after the one before, costs no
    /// memory but its place until one of them is read; then the whole group
    /// is converted at once, which must give these lines again. Otherwise
    /// (no conversion set, or the group holds other lines) `line` is copied
    /// at once, as AddTail does.
    void AddLater(std::string_view source, std::string_view line);

    /// Keeps `owner` (the mapping that lines added in place lie in) until
    /// Clear or destruction.
    void Hold(std::shared_ptr<const void> owner) { m_held.push_back(std::move(owner)); }

    std::size_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    /// Line `index` (0-based); `index` must be below GetCount(). The view
    /// stays valid until Clear or destruction.
    std::string_view GetAt(std::size_t index) const
    {
        const Group& group = m_groups[index / kGroupLines];
        if (group.later.load(std::memory_order_acquire)) [[unlikely]] {
            if (!ConvertGroup(index / kGroupLines))
                return {};  // no memory left to make the line in
        }
        const std::uint32_t k = static_cast<std::uint32_t>(index % kGroupLines);
        const char* base = group.base;
        std::uint32_t first = 0;  // the first line of the run of lines that `base` starts
        if (!group.runs.empty()) [[unlikely]] {
            for (const Run& run : group.runs) {
                if (run.first > k)
                    break;
                first = run.first;
                base = run.base;
            }
        }
        const std::uint32_t begin = k == first ? 0 : NextBegin(group.ends[k - 1]);
        return {base + begin, EndOf(group.ends[k]) - begin};
    }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }

private:
    // Room for `bytes` more bytes in the current block.
    char* Reserve(std::size_t bytes);
    // Records a line whose bytes are at `at`, copied into the blocks or not.
    void AddLineAt(const char* at, std::size_t size, bool copied);
    // Makes the lines of the last group when AddLater left them to make,
    // so that a line added otherwise can follow them.
    void MakeLaterLines();
    // Makes the lines of group `g`, added by AddLater; false when that
    // failed for want of memory. Safe from several threads at once.
    bool ConvertGroup(std::size_t g) const;

    // An entry of `ends`: the line's end from the start of its run in the
    // low 30 bits, and in the top 2 the bytes skipped before the next line
    // of the run begins (a line end left out of a line added in place).
    static constexpr unsigned kGapShift = 30;
    static constexpr std::uint32_t kEndMask = (1u << kGapShift) - 1;
    static std::uint32_t EndOf(std::uint32_t entry) { return entry & kEndMask; }
    static std::uint32_t NextBegin(std::uint32_t entry) { return (entry & kEndMask) + (entry >> kGapShift); }

    static constexpr std::size_t kGroupLines = 1024;
    // Lines that follow each other in one block: where the first begins.
    struct Run {
        std::uint32_t first = 0;  // index in the group
        const char* base = nullptr;
    };
    // kGroupLines lines: each line's end, counted from the start of its run.
    // A group usually lies in one run; a new block or a run longer than 4 GiB
    // starts another.
    struct Group {
        const char* base = nullptr;  // the first run's, or where the source of lines to make later begins
        std::unique_ptr<std::uint32_t[]> ends;
        std::vector<Run> runs;  // the runs after the first
        // Lines added by AddLater and not yet made: their source runs from
        // base to laterEnd, and the longest comes to laterLongest bytes.
        const char* laterEnd = nullptr;
        std::uint32_t laterLongest = 0;
        std::atomic<bool> later{false};

        Group() = default;
        Group(Group&& other) noexcept
            : base(other.base), ends(std::move(other.ends)), runs(std::move(other.runs)), laterEnd(other.laterEnd),
              laterLongest(other.laterLongest), later(other.later.load(std::memory_order_relaxed))
        {
        }
        Group& operator=(Group&& other) noexcept
        {
            base = other.base;
            ends = std::move(other.ends);
            runs = std::move(other.runs);
            laterEnd = other.laterEnd;
            laterLongest = other.laterLongest;
            later.store(other.later.load(std::memory_order_relaxed), std::memory_order_relaxed);
            return *this;
        }
    };
    // A small block comes from the heap; a large one is mapped on its own,
    // in huge pages where the system has them, and faulted in at once.
    struct BlockFree {
        BlockFree() noexcept : mapped(0) {}
        explicit BlockFree(std::size_t bytes) noexcept : mapped(bytes) {}
        std::size_t mapped;  // bytes mapped; 0: from the heap
        void operator()(char* bytes) const;
    };
    struct Block {
        std::unique_ptr<char[], BlockFree> bytes;
        std::size_t size = 0;
    };
    std::vector<Group> m_groups;
    std::vector<std::unique_ptr<std::uint32_t[]>> m_spareEnds;  // kept from before the last Clear
    std::size_t m_count = 0;
    std::vector<Block> m_blocks;  // in use, then kept from before the last Clear
    std::size_t m_inUse = 0;      // blocks holding lines: the first m_inUse
    std::size_t m_blockUsed = 0;  // bytes used in the last of them
    std::vector<std::shared_ptr<const void>> m_held;  // what lines added in place lie in
    ConvertLater m_convertLater;                      // makes the lines added by AddLater
    std::unique_ptr<std::mutex> m_convertMutex;       // one group made at a time
    mutable std::int32_t m_nMaxLength = -1;  // a cache: filled by const readers too
};

}  // namespace tabrel
