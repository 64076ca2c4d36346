#include "index/IndexStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tabrel {

namespace {
// The first read after opening or a jump: enough for a node or two.
constexpr std::size_t kFirstReadBytes = 4096;
// Bytes of a record that Fill keeps from one read to the next: less than
// the largest record Fill is asked for (4 bytes).
constexpr std::size_t kKeptBytes = 8;
}  // namespace

CIndexStream::CIndexStream(int fd, const struct stat& status, std::string path, std::size_t bufferSize)
    : m_fd(fd), m_status(status), m_path(std::move(path)), m_maxRead(bufferSize < 16 ? 16 : bufferSize),
      m_read(std::min(m_maxRead, kFirstReadBytes))
{
    // Room for the first read; a stream that reads on grows it once to the
    // largest read (see Refill). A look-up of one word never does, and so
    // never touches the memory a large buffer would take.
    m_buffer.reserve(m_read + kKeptBytes);
    m_buffer.resize(m_read);
    m_pos = m_end = m_buffer.data();
}

CIndexStream::~CIndexStream()
{
    ::close(m_fd);
}

std::string_view CIndexStream::Buffered(std::uint64_t offset, std::size_t n) const
{
    const std::uint64_t start = m_fileOffset - static_cast<std::uint64_t>(m_end - m_buffer.data());
    if (offset < start || offset + n > m_fileOffset)
        return {};
    return {reinterpret_cast<const char*>(m_buffer.data() + (offset - start)), n};
}

std::size_t CIndexStream::Refill()
{
    const std::size_t kept = static_cast<std::size_t>(m_end - m_pos);
    std::memmove(m_buffer.data(), m_pos, kept);
    if (m_buffer.size() < kept + m_read) {
        // Room for the largest read and the few bytes a record keeps, at
        // once, so the buffer moves only this time (a buffer grown past the
        // largest read would also be a mapping of its own, whose release
        // costs every core a flush).
        if (m_buffer.capacity() < kept + m_read)
            m_buffer.reserve(m_maxRead + kKeptBytes);
        m_buffer.resize(kept + m_read);
    }
    ssize_t n;
    do
        n = ::pread(m_fd, m_buffer.data() + kept, m_read, static_cast<off_t>(m_fileOffset));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw CIndexReadError({ErrorCode::IndexRead, m_path});
    const auto got = static_cast<std::size_t>(n);
    // Reading on forward doubles the next read up to the buffer size, so a
    // scan soon reads in large blocks while a jump to one node reads little.
    m_read = std::min(m_maxRead, m_read * 2);
    m_fileOffset += got;
    m_pos = m_buffer.data();
    m_end = m_pos + kept + got;
    return got;
}

void CIndexStream::Fill(std::size_t need)
{
    while (static_cast<std::size_t>(m_end - m_pos) < need) {
        if (Refill() == 0)
            throw CIndexReadError({ErrorCode::IndexTruncated, m_path});
    }
}

void CIndexStream::Read(void* dst, std::size_t n)
{
    auto* out = static_cast<unsigned char*>(dst);
    while (n > 0) {
        if (m_pos == m_end)
            Fill(1);
        const std::size_t take = std::min(n, static_cast<std::size_t>(m_end - m_pos));
        std::memcpy(out, m_pos, take);
        m_pos += take;
        out += take;
        n -= take;
    }
}

void CIndexStream::Seek(std::uint64_t offset)
{
    m_fileOffset = offset;
    m_read = std::min(m_maxRead, kFirstReadBytes);
    m_pos = m_end = m_buffer.data();
}

bool CIndexStream::AtEnd()
{
    return m_pos == m_end && Refill() == 0;
}

}  // namespace tabrel
