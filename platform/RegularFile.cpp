#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabrel {

int OpenRegularFd(const std::string& path, struct stat& st)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer. It stays set:
    // reads of a regular file never wait anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int saved = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFile(const std::string& path)
{
    struct stat st {};
    const int fd = OpenRegularFd(path, st);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

int ReadOpenFile(int fd, std::uint64_t expected, std::string& content, std::uint64_t maxBytes)
{
    content.clear();
    // Read straight into a string of the file's size: no stream, no copy as
    // the string grows. A file that grows meanwhile is read on in blocks
    // until its end.
    if (expected > maxBytes)
        return EFBIG;
    int error = 0;
    std::size_t size = static_cast<std::size_t>(expected) + 1;  // one byte more shows the end
    content.resize(size);
    std::size_t done = 0;
    for (;;) {
        if (done == size) {
            if (size > maxBytes) {
                error = EFBIG;
                break;
            }
            const std::uint64_t cap = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
            size = static_cast<std::size_t>(std::min<std::uint64_t>(cap, size + (size >> 1) + 65536));
            content.resize(size);
        }
        const ssize_t n = ::read(fd, content.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno ? errno : EIO;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        // A regular file gives less than asked only at its end: once the
        // size it had is read, a short read needs no empty one after it.
        if (done < size && done >= expected)
            break;
    }
    content.resize(done);
    if (!error && done > maxBytes)
        error = EFBIG;
    return error;
}

int ReadWholeFile(const std::string& path, std::string& content, std::uint64_t maxBytes)
{
    content.clear();
    struct stat st {};
    const int fd = OpenRegularFd(path, st);
    if (fd < 0)
        return errno;
    const int error = ReadOpenFile(fd, st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0, content, maxBytes);
    ::close(fd);
    return error;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::string content;
    if (ReadWholeFile(path, content, UINT64_MAX) != 0)
        return std::nullopt;
    return content;
}

}  // namespace tabrel
