#pragma once
// A regular file read in blocks as they are asked for. A table that is
// searched by a few probes (a key table, a sorted forms table) then costs a
// look-up the blocks it touches, not a copy of the whole file: a command-line
// look-up reads a handful of blocks, a reader that looks up all day ends up
// holding the blocks it uses. Each block is read once and kept; the file is
// never mapped, so a file cut or rewritten meanwhile cannot fault the reader,
// a read past its new end only fails.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>

namespace tabrel {

class CPagedFile {
public:
    static constexpr std::size_t kBlockBytes = 1024;

    /// Opens `path` when it is a regular file (links followed, never
    /// waiting on a FIFO); IsOpen() tells whether it was.
    explicit CPagedFile(const std::string& path);
    ~CPagedFile();
    CPagedFile(const CPagedFile&) = delete;
    CPagedFile& operator=(const CPagedFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    /// The file's status when it was opened.
    const struct stat& Status() const { return m_status; }
    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_status.st_size); }

    /// Copies the `n` bytes at `at` to `out`; false when they do not all lie
    /// within Size() or cannot be read any more.
    bool Read(std::uint64_t at, std::size_t n, char* out) const;

    /// Block `index` (bytes from index * kBlockBytes, shorter at the end of
    /// the file); empty when it lies past the end or cannot be read. The
    /// view stays valid as long as this object.
    std::string_view Block(std::uint64_t index) const;

    /// Reads the whole file from its start in pieces of up to `bufferBytes`
    /// into `buffer`, passing each piece to `piece`, without keeping any;
    /// false when the file cannot be read to Size().
    template <typename Piece>
    bool Stream(char* buffer, std::size_t bufferBytes, Piece&& piece) const
    {
        for (std::uint64_t at = 0; at < Size();) {
            const std::size_t n = ReadAt(at, buffer, bufferBytes);
            if (n == 0)
                return false;
            piece(std::string_view(buffer, n));
            at += n;
        }
        return true;
    }

private:
    // pread of up to `n` bytes at `at`, not past Size(); 0 on failure.
    std::size_t ReadAt(std::uint64_t at, char* out, std::size_t n) const;

    int m_fd = -1;
    struct stat m_status {};
    mutable std::mutex m_mutex;
    mutable std::unordered_map<std::uint64_t, std::unique_ptr<std::string>> m_blocks;
};

}  // namespace tabrel
