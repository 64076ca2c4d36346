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
    /// files are mapped at once. `populate`: its pages are mapped in at
    /// once (one call, where a fault a page would cost more than the
    /// reading); otherwise as they are read, or as Populate asks.
    static std::shared_ptr<const CMappedFile> Map(int fd, std::uint64_t size, bool populate = true);

    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    std::string_view Bytes() const { return {m_bytes, m_size}; }

    /// Tells the system the bytes are read once from start to end (during a
    /// load), or as they are needed (afterwards).
    void ReadingInOrder(bool inOrder) const;

    /// Maps in the pages of bytes [from, from + size) (clipped to the file)
    /// with one call; a kernel that cannot leaves them to fault in.
    void Populate(std::size_t from, std::size_t size) const;

private:
    CMappedFile(const char* bytes, std::size_t size, int slot) : m_bytes(bytes), m_size(size), m_slot(slot) {}

    const char* m_bytes;
    std::size_t m_size;
    int m_slot;  // its place among the guarded ranges
};

}  // namespace tabrel
