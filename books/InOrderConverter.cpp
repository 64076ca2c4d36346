#include "books/InOrderConverter.h"

#include <utility>

namespace tabrel {

CInOrderConverter::CInOrderConverter(Convert convert) : m_convert(std::move(convert))
{
    m_thread = std::thread([this] { Run(); });
}

CInOrderConverter::~CInOrderConverter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CInOrderConverter::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_work || m_stop; });
        if (!m_work)
            return;  // stopped with nothing left to convert
        const int slot = m_slot;
        lock.unlock();
        std::exception_ptr error;
        try {
            m_convert(m_piece[slot], m_result[slot]);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_work = false;
        m_changed.notify_all();
    }
}

const std::string* CInOrderConverter::WaitForPiece()
{
    if (!m_handed)
        return nullptr;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_work; });
    m_handed = false;
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return &m_result[m_slot];
}

const std::string* CInOrderConverter::Next(std::string_view piece)
{
    const std::string* done = WaitForPiece();
    const int slot = done ? 1 - m_slot : m_slot;  // the other slot: the result just taken stays readable
    m_piece[slot].assign(piece);
    {
        const std::lock_guard lock(m_mutex);
        m_slot = slot;
        m_work = true;
    }
    m_handed = true;
    m_changed.notify_all();
    return done;
}

const std::string* CInOrderConverter::Drain()
{
    return WaitForPiece();
}

}  // namespace tabrel
