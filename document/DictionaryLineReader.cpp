#include "document/DictionaryLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/RegularFile.h"
#include "platform/TextFile.h"

namespace tabrel {

bool CDictionaryLineReader::Open(const std::string& path)
{
    Close();
    std::FILE* f = OpenRegularFile(path);
    if (!f)
        return false;
    m_file.reset(f);
    m_path = path;
    return true;
}

void CDictionaryLineReader::Close()
{
    m_file.reset();
    m_base = 0;
    m_size = 0;
}

int CDictionaryLineReader::Load(std::uint64_t at, std::span<const std::uint64_t> ahead)
{
    // The block holding `at`, and on through the blocks of the offsets ahead
    // while each lies a few blocks from the last and the read stays small.
    const std::uint64_t start = at - at % kBlockBytes;
    std::uint64_t end = start + kBlockBytes;
    for (const std::uint64_t next : ahead) {
        if (next < start)
            break;
        const std::uint64_t block = next - next % kBlockBytes;
        if (block + kBlockBytes - start > kMaxReadBytes || block > end + kMaxGapBlocks * kBlockBytes)
            break;
        end = std::max(end, block + kBlockBytes);
    }
    m_base = start;
    m_size = 0;
    const std::size_t wanted = static_cast<std::size_t>(end - start);
    while (m_size < wanted) {
        const ssize_t got = ::pread(::fileno(m_file.get()), m_block.get() + m_size, wanted - m_size,
                                    static_cast<off_t>(start + m_size));
        ++m_reads;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CFileReadError({ErrorCode::FileRead, m_path});
        if (got == 0)
            break;  // the end of the file
        m_size += static_cast<std::size_t>(got);
    }
    return at - m_base < m_size ? m_block[static_cast<std::size_t>(at - m_base)] : -1;
}

bool CDictionaryLineReader::ReadLineAt(std::uint64_t offset, std::string& line, std::size_t maxBytes,
                                       std::span<const std::uint64_t> ahead)
{
    line.clear();
    if (!m_file)
        return false;
    std::uint64_t at = offset;
    // Copies a block's stretch at a time, up to the first LF; a CR LF pair
    // counts as the one byte LF it becomes, even across a block edge.
    while (line.size() < maxBytes) {
        if (ByteAt(at, ahead) < 0)
            break;
        const unsigned char* from = m_block.get() + (at - m_base);
        const std::size_t room = std::min(m_size - static_cast<std::size_t>(at - m_base), maxBytes - line.size());
        const void* lf = std::memchr(from, '\n', room);
        const std::size_t take = lf ? static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - from) + 1 : room;
        line.append(reinterpret_cast<const char*>(from), take);
        at += take;
        if (lf) {
            if (line.size() >= 2 && line[line.size() - 2] == '\r')
                line.erase(line.size() - 2, 1);
            break;
        }
        if (line.size() == maxBytes && line.back() == '\r' && ByteAt(at, ahead) == '\n') {
            line.back() = '\n';  // the pair that fills the line
            break;
        }
    }
    return !line.empty();
}

}  // namespace tabrel
