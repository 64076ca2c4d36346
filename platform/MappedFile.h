#pragma once
// A file mapped read-only, for reading a large text in place instead of
// copying it. A file cut short by someone else while it is mapped would
// kill the process with SIGBUS at the next read past its new end; mapped
// files are guarded against that: such a read finds zero bytes instead
// (the page is replaced by an empty one), and the process goes on.

#include <cstdint>
#include <memory>
#include <string_view>

namespace tabrel {

class CMappedFile {
public:
    /// Maps the `size` bytes of the open file `fd` (which may be closed
    /// afterwards); nullptr when the file cannot be mapped or too many
    /// files are mapped at once.
    static std::shared_ptr<const CMappedFile> Map(int fd, std::uint64_t size);

    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    std::string_view Bytes() const { return {m_bytes, m_size}; }

    /// Tells the system the bytes are read once from start to end (during a
    /// load), or as they are needed (afterwards).
    void ReadingInOrder(bool inOrder) const;

private:
    CMappedFile(const char* bytes, std::size_t size, int slot) : m_bytes(bytes), m_size(size), m_slot(slot) {}

    const char* m_bytes;
    std::size_t m_size;
    int m_slot;  // its place among the guarded ranges
};

}  // namespace tabrel
