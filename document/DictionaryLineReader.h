#pragma once
// Reading single entry lines at byte offsets of a dictionary text file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tabrel {

/// One dictionary text file read a line at a time at given offsets, with
/// the lines exactly as CTextFile gives them after Seek(offset) (CR LF read
/// as LF, a lone CR kept, at most a byte limit). It reads small blocks, and
/// a line that lies in the block read last costs no read at all: the lines
/// of one look-up are usually close together.
class CDictionaryLineReader {
public:
    /// Bytes read at a time; a longer line takes several reads.
    static constexpr std::size_t kBlockBytes = 4096;

    /// Opens `path` for reading; false when it cannot be opened or is a folder.
    bool Open(const std::string& path);
    void Close();

    /// Reads the line that begins at byte `offset` (0 or more) into `line`:
    /// up to and including the next LF, or `maxBytes` bytes, whichever comes
    /// first. Returns false, with `line` empty, at or past the end of the
    /// file. Throws CFileReadError when the file cannot be read.
    bool ReadLineAt(std::uint64_t offset, std::string& line, std::size_t maxBytes);

private:
    // The byte at `at`, or -1 at the end of the file.
    int ByteAt(std::uint64_t at)
    {
        if (at - m_base < m_size)
            return m_block[static_cast<std::size_t>(at - m_base)];
        return Load(at);
    }
    int Load(std::uint64_t at);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::string m_path;
    std::vector<unsigned char> m_block = std::vector<unsigned char>(kBlockBytes);
    std::uint64_t m_base = 0;  // file offset of m_block[0]
    std::size_t m_size = 0;    // bytes of m_block that hold file bytes
};

}  // namespace tabrel
