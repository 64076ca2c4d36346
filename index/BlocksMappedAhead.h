#pragma once
// Memory for a long list of lines made ready on a thread of its own, a few
// blocks ahead of the lines that fill it. On a virtual machine fresh memory
// costs about as much as converting the text that fills it; made ready
// beside the reading, the reading does not wait on it.

#include <atomic>
#include <span>
#include <thread>
#include <vector>

namespace tabrel {

class CBlocksMappedAhead {
public:
    /// Starts mapping in `blocks` (CExStringList::PrepareBlocks), which
    /// must stay until this object is stopped or destroyed.
    explicit CBlocksMappedAhead(std::vector<std::span<char>> blocks);
    ~CBlocksMappedAhead();
    CBlocksMappedAhead(const CBlocksMappedAhead&) = delete;
    CBlocksMappedAhead& operator=(const CBlocksMappedAhead&) = delete;

    /// The lines have filled `bytes` bytes of the blocks so far.
    void Filled(std::size_t bytes);

    /// Ends the work and waits for it; the blocks are then free to go.
    void Stop();

private:
    void MapIn(std::vector<std::span<char>> blocks);

    std::atomic<std::size_t> m_filled{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace tabrel
