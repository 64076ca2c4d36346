/*
 * Reads postings from the index stream into a fixed ring of 64 in batches and hands them out one
 * at a time. A batch is read once half or fewer are held, and a read error is held back until the
 * ring is empty.
 */
#include "document/PostingLookAhead.h"

#include <utility>

#include "index/IndexStream.h"

namespace tabrel {

void CPostingLookAhead::TopUp()
{
    try {
        while (!m_ended && m_count < kDepth) {
            Posting p;
            p.offset = m_stream.ReadI32();
            if (p.offset < 0) {
                m_ended = true;
                break;
            }
            m_stream.ReadU32();  // line number: for reference only
            p.fileId = m_stream.ReadI16();
            p.type = m_stream.ReadU8();
            // Slot (head + count) mod kDepth is the first free one after those held.
            m_ring[(m_head + m_count++) % kDepth] = p;
            m_ended = p.fileId < 0;  // outside the format: the postings end there
        }
    } catch (...) {
        m_error = std::current_exception();
        m_ended = true;
    }
}

std::optional<CPostingLookAhead::Posting> CPostingLookAhead::Next()
{
    // Refilling at 32 or fewer keeps at least 32 postings in view of Ahead() after this one.
    if (m_count <= kDepth / 2)
        TopUp();
    if (m_count == 0) {
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return std::nullopt;
    }
    const Posting p = m_ring[m_head % kDepth];
    m_head = (m_head + 1) % kDepth;
    --m_count;
    m_lastFileId = p.fileId;
    return p;
}

}  // namespace tabrel
