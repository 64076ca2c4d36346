#include "index/BlocksMappedAhead.h"

#include "index/ExStringList.h"

namespace tabrel {

namespace {
constexpr std::size_t kBlocksAhead = 3;  // blocks mapped in before the lines reach them
}  // namespace

CBlocksMappedAhead::CBlocksMappedAhead(std::vector<std::span<char>> blocks)
{
    if (!blocks.empty())
        m_thread = std::thread([this, b = std::move(blocks)]() mutable { MapIn(std::move(b)); });
}

CBlocksMappedAhead::~CBlocksMappedAhead()
{
    Stop();
}

void CBlocksMappedAhead::Filled(std::size_t bytes)
{
    m_filled.store(bytes, std::memory_order_release);
    m_filled.notify_one();
}

void CBlocksMappedAhead::Stop()
{
    m_stop.store(true, std::memory_order_release);
    m_filled.fetch_add(1, std::memory_order_acq_rel);  // wakes a wait for the lines
    m_filled.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void CBlocksMappedAhead::MapIn(std::vector<std::span<char>> blocks)
{
    std::size_t ready = 0;  // bytes of the blocks mapped in
    for (const std::span<char> block : blocks) {
        // Waits until the lines are within kBlocksAhead blocks of this one.
        for (;;) {
            if (m_stop.load(std::memory_order_acquire))
                return;
            const std::size_t filled = m_filled.load(std::memory_order_acquire);
            if (ready <= filled + kBlocksAhead * block.size())
                break;
            m_filled.wait(filled, std::memory_order_acquire);
        }
        CExStringList::MapIn(block);
        ready += block.size();
    }
}

}  // namespace tabrel
