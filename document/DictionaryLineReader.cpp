#include "document/DictionaryLineReader.h"

#include <cerrno>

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

int CDictionaryLineReader::Load(std::uint64_t at)
{
    m_base = at;
    m_size = 0;
    ssize_t got;
    do {
        got = ::pread(::fileno(m_file.get()), m_block.data(), m_block.size(), static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        throw CFileReadError({ErrorCode::FileRead, m_path});
    m_size = static_cast<std::size_t>(got);
    return m_size == 0 ? -1 : m_block[0];
}

bool CDictionaryLineReader::ReadLineAt(std::uint64_t offset, std::string& line, std::size_t maxBytes)
{
    line.clear();
    if (!m_file)
        return false;
    std::uint64_t at = offset;
    while (line.size() < maxBytes) {
        int c = ByteAt(at);
        if (c < 0)
            break;
        ++at;
        if (c == '\r' && ByteAt(at) == '\n') {
            c = '\n';
            ++at;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !line.empty();
}

}  // namespace tabrel
