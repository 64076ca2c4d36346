/*
 * Keeps a back-and-forward list of look-ups. Add discards the entries ahead of the current one and
 * drops the oldest past kMaxEntries, and GoBack and GoForward save the scroll position in the
 * entry being left.
 */
#include "document/LookUpHistory.h"

namespace tabrel {

void CLookUpHistory::Add(HistoryEntry entry)
{
    // This discards the entries a GoBack left ahead of the current one.
    if (!m_entries.empty())
        m_entries.resize(m_current + 1);
    m_entries.push_back(std::move(entry));
    if (m_entries.size() > kMaxEntries)
        m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(m_entries.size() - kMaxEntries));
    m_current = m_entries.size() - 1;
}

const HistoryEntry* CLookUpHistory::GoBack(int scrollX, int scrollY)
{
    if (!CanGoBack())
        return nullptr;
    // Saved in the entry being left, so a later return to it finds its scroll position.
    m_entries[m_current].scrollX = scrollX;
    m_entries[m_current].scrollY = scrollY;
    return &m_entries[--m_current];
}

const HistoryEntry* CLookUpHistory::GoForward(int scrollX, int scrollY)
{
    if (!CanGoForward())
        return nullptr;
    m_entries[m_current].scrollX = scrollX;
    m_entries[m_current].scrollY = scrollY;
    return &m_entries[++m_current];
}

}  // namespace tabrel
