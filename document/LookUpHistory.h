#pragma once
// The results a document window has shown, newest last, to step back and
// forward through (Alt+Left, Alt+Right): each with where the dictionary pane
// stood.

#include <cstddef>
#include <string>
#include <vector>

namespace tabrel {

/// One result as shown: its lines and the dictionary pane's scroll position.
struct HistoryEntry {
    std::vector<std::string> lines;
    int scrollX = 0;
    int scrollY = 0;
};

class CLookUpHistory {
public:
    static constexpr std::size_t kMaxEntries = 100;

    /// A new result: the entries after the current one go, `entry` becomes
    /// the current one, and the oldest goes beyond kMaxEntries.
    void Add(HistoryEntry entry);
    bool CanGoBack() const { return !m_entries.empty() && m_current > 0; }
    bool CanGoForward() const { return m_current + 1 < m_entries.size(); }
    /// Keeps the scroll position the current entry is left at, then steps;
    /// the entry stepped to, or nullptr when there is none that way.
    const HistoryEntry* GoBack(int scrollX, int scrollY);
    const HistoryEntry* GoForward(int scrollX, int scrollY);
    std::size_t Size() const { return m_entries.size(); }
    std::size_t Current() const { return m_current; }

private:
    std::vector<HistoryEntry> m_entries;
    std::size_t m_current = 0;
};

}  // namespace tabrel
