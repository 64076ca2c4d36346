/*
 * Opens a regular file once and keeps its status, then serves reads from 1024-byte blocks, each
 * fetched by pread and cached under the mutex until the object goes. Read splits a range across
 * blocks and copies from each, failing when a block comes back short.
 */
#include "platform/PagedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tabrel {

CPagedFile::CPagedFile(const std::string& path)
{
    // O_NONBLOCK: a FIFO standing at the path is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // A failed open or a non-regular file leaves m_fd at -1 and the status zeroed, so Size() is 0
    // and every read fails.
    if (::fstat(fd, &m_status) != 0 || !S_ISREG(m_status.st_mode) || m_status.st_size < 0) {
        ::close(fd);
        m_status = {};
        return;
    }
    m_fd = fd;
}

CPagedFile::~CPagedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t CPagedFile::ReadAt(std::uint64_t at, char* out, std::size_t n) const
{
    if (m_fd < 0 || at >= Size())
        return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, Size() - at));
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;  // cut short meanwhile: what is left of it is not believed either
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::string_view CPagedFile::Block(std::uint64_t index) const
{
    const std::lock_guard lock(m_mutex);
    // operator[] inserts an empty pointer first; a failed read erases it, so the block is asked
    // for again next time instead of being kept empty.
    auto& block = m_blocks[index];
    if (!block) {
        auto bytes = std::make_unique<std::string>(kBlockBytes, '\0');
        // The last block is cut to what remains: a 2500-byte file gives block 2 a size of 452.
        bytes->resize(ReadAt(index * kBlockBytes, bytes->data(), kBlockBytes));
        if (bytes->empty()) {
            m_blocks.erase(index);
            return {};
        }
        block = std::move(bytes);
    }
    return *block;
}

bool CPagedFile::Read(std::uint64_t at, std::size_t n, char* out) const
{
    // Written as n > Size() - at so that at + n cannot overflow.
    if (at > Size() || n > Size() - at)
        return false;
    while (n > 0) {
        const std::string_view block = Block(at / kBlockBytes);
        const std::size_t offset = static_cast<std::size_t>(at % kBlockBytes);
        if (block.size() <= offset)
            return false;
        const std::size_t take = std::min(n, block.size() - offset);
        std::memcpy(out, block.data() + offset, take);
        out += take;
        at += take;
        n -= take;
    }
    return true;
}

}  // namespace tabrel
