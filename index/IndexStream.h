#pragma once
// Buffered little-endian reader over an index file. The scan reads it
// strictly forward; reading past the end throws CIndexReadError.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/Error.h"
#include "platform/LittleEndian.h"

namespace tabrel {

/// An index file ended inside a record (ErrorCode::IndexTruncated), or
/// could not be read (ErrorCode::IndexRead).
class CIndexReadError : public CCoreError {
public:
    using CCoreError::CCoreError;
};

/// Reads an index file strictly forward through a buffer, as little-endian
/// integers and zero-terminated strings; a read past the end throws
/// CIndexReadError, so the scan needs no length checks of its own.
class CIndexStream {
public:
    /// Most bytes read from the file at a time. A benchmark over large
    /// indexes showed small buffers cost system calls; 64 KiB is past the
    /// knee. Reads start at 4 KiB after opening or a jump and double while
    /// the reading goes on forward.
    static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

    /// Takes ownership of the descriptor `fd`, opened for reading, whose
    /// status is `status`. Reads go to the file's offsets (pread), so the
    /// descriptor's own position never matters.
    CIndexStream(int fd, const struct stat& status, std::string path, std::size_t bufferSize = kDefaultBufferSize);
    ~CIndexStream();
    CIndexStream(const CIndexStream&) = delete;
    CIndexStream& operator=(const CIndexStream&) = delete;

    std::uint8_t ReadU8()
    {
        if (m_pos == m_end)
            Fill(1);
        return *m_pos++;
    }

    std::uint16_t ReadU16()
    {
        if (m_end - m_pos < 2)
            Fill(2);
        const auto v = LoadLittleEndian<std::uint16_t>(m_pos);
        m_pos += 2;
        return v;
    }

    std::uint32_t ReadU32()
    {
        if (m_end - m_pos < 4)
            Fill(4);
        const auto v = LoadLittleEndian<std::uint32_t>(m_pos);
        m_pos += 4;
        return v;
    }

    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }

    /// Reads exactly `n` bytes into `dst`.
    void Read(void* dst, std::size_t n);

    /// Bytes consumed from the start of the file.
    std::uint64_t Tell() const { return m_fileOffset - static_cast<std::uint64_t>(m_end - m_pos); }

    /// True when every byte of the file has been consumed.
    bool AtEnd();

    /// Moves to byte `offset` from the start of the file.
    void Seek(std::uint64_t offset);

    /// The open file, for its identity and size; the stream keeps it.
    int Descriptor() const { return m_fd; }
    /// The file's status when it was opened.
    const struct stat& Status() const { return m_status; }

    /// The `n` bytes at `offset` when the last read brought them in (the
    /// start of the file, right after opening), so that nothing reads them
    /// again; empty otherwise.
    std::string_view Buffered(std::uint64_t offset, std::size_t n) const;

    const std::string& Path() const { return m_path; }

private:
    // Makes at least `need` bytes available or throws.
    void Fill(std::size_t need);
    // Reads more bytes after those still buffered; returns how many came.
    std::size_t Refill();

    int m_fd;
    struct stat m_status;
    std::string m_path;
    std::size_t m_maxRead;  // the buffer size asked for: the largest read
    std::size_t m_read;     // bytes the next read asks for
    std::vector<unsigned char> m_buffer;
    const unsigned char* m_pos = nullptr;
    const unsigned char* m_end = nullptr;
    std::uint64_t m_fileOffset = 0;  // bytes taken from the file so far
};

}  // namespace tabrel
