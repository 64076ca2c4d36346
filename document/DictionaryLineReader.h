#pragma once
// Reading single entry lines at byte offsets of a dictionary text file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tabrel {

/// One dictionary text file read a line at a time at given offsets, with
/// the lines exactly as CTextFile gives them after Seek(offset) (CR LF read
/// as LF, a lone CR kept, at most a byte limit). It reads whole blocks, and
/// a line that lies in the stretch read last costs no read at all. Told the
/// offsets that come next, one read also takes in the blocks of those that
/// lie close ahead: each system call costs more than copying a few blocks.
class CDictionaryLineReader {
public:
    /// Bytes of a block; reads start and end at block edges.
    static constexpr std::size_t kBlockBytes = 4096;
    /// The most bytes one read takes in when reading ahead.
    static constexpr std::size_t kMaxReadBytes = 16 * kBlockBytes;
    /// Blocks of no use that a read ahead may take in to reach the next line.
    static constexpr std::size_t kMaxGapBlocks = 3;

    /// Opens `path` for reading; false when it cannot be opened or is a folder.
    bool Open(const std::string& path);
    void Close();

    /// Reads the line that begins at byte `offset` (0 or more) into `line`:
    /// up to and including the next LF, or `maxBytes` bytes, whichever comes
    /// first. Returns false, with `line` empty, at or past the end of the
    /// file. Throws CFileReadError when the file cannot be read. `ahead`
    /// holds the offsets the caller will ask for next, in that order; the
    /// line read is the same with or without them.
    bool ReadLineAt(std::uint64_t offset, std::string& line, std::size_t maxBytes,
                    std::span<const std::uint64_t> ahead = {});

    /// System calls made to read, for benchmarks and tests.
    std::size_t ReadCalls() const { return m_reads; }

private:
    // The byte at `at`, or -1 at the end of the file.
    int ByteAt(std::uint64_t at, std::span<const std::uint64_t> ahead)
    {
        if (at - m_base < m_size)
            return m_block[static_cast<std::size_t>(at - m_base)];
        return Load(at, ahead);
    }
    int Load(std::uint64_t at, std::span<const std::uint64_t> ahead);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_path;
    std::unique_ptr<unsigned char[]> m_block = std::make_unique_for_overwrite<unsigned char[]>(kMaxReadBytes);
    std::uint64_t m_base = 0;  // file offset of m_block[0]
    std::size_t m_size = 0;    // bytes of m_block that hold file bytes
    std::size_t m_reads = 0;
};

}  // namespace tabrel
