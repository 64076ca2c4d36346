/*
 * Converts handed pieces on worker threads through a ring of one slot more than threads, tracked
 * by three counters: pieces handed, pieces started by workers and results taken. Next fills a slot
 * and publishes it under the mutex, and workers convert outside the lock and mark the slot done.
 * TakeOldest waits on the same condition variable for the oldest slot, so results return in the
 * order the pieces were handed.
 */
#include "books/InOrderConverter.h"

#include <algorithm>
#include <utility>

namespace tabrel {

CInOrderConverter::CInOrderConverter(Convert convert, std::size_t threads)
    : m_convert(std::move(convert)), m_slots(std::max<std::size_t>(1, threads) + 1),
      m_threadCount(std::max<std::size_t>(1, threads))
{
    for (std::size_t worker = 0; worker < m_threadCount; ++worker)
        m_threads.emplace_back([this, worker] { Run(worker); });
}

CInOrderConverter::~CInOrderConverter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CInOrderConverter::Run(std::size_t worker)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // On stop a worker still converts any piece handed but not started; it returns only once
        // none is left.
        m_changed.wait(lock, [this] { return m_started < m_handed || m_stop; });
        if (m_started == m_handed)
            return;  // stopped with nothing left to convert
        Slot& slot = SlotOf(m_started++);
        lock.unlock();
        std::exception_ptr error;
        try {
            // Converted outside the lock so the taking thread and other workers go on meanwhile;
            // an exception is kept for the taking thread.
            m_convert(slot.piece, slot.result, worker, slot.first);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        slot.error = error;
        slot.done = true;
        m_changed.notify_all();
    }
}

const CInOrderConverter::Result* CInOrderConverter::TakeOldest()
{
    if (m_taken == m_handed)
        return nullptr;
    Slot& slot = SlotOf(m_taken);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&slot] { return slot.done; });
    // Counted as taken before rethrowing, so a failed piece is not returned again.
    ++m_taken;
    if (slot.error)
        std::rethrow_exception(std::exchange(slot.error, nullptr));
    return &slot.result;
}

const CInOrderConverter::Result* CInOrderConverter::Next(std::string_view piece, bool first)
{
    // A slot for the piece: the one the result taken last lay in, which is
    // free once this call begins, or one never used.
    const Result* done = m_handed - m_taken == m_threadCount ? TakeOldest() : nullptr;
    // Example with 2 threads (3 slots): pieces 0 and 1 fill slots 0 and 1. Next(piece 2) returns
    // piece 0's result and uses slot 2. Next(piece 3) returns piece 1 and reuses slot 0, whose
    // result the previous call returned.
    Slot& slot = SlotOf(m_handed);
    slot.piece.assign(piece);
    slot.first = first;
    slot.done = false;
    {
        // The slot is filled before the count grows under the lock, so no worker sees it half
        // written.
        const std::lock_guard lock(m_mutex);
        ++m_handed;
    }
    m_changed.notify_all();
    return done;
}

const CInOrderConverter::Result* CInOrderConverter::Drain()
{
    return TakeOldest();
}

std::string_view CInOrderConverter::PieceOf(const Result* result) const
{
    for (const Slot& slot : m_slots) {
        if (&slot.result == result)
            return slot.piece;
    }
    return {};
}

}  // namespace tabrel
