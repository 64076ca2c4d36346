#include "StartPages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Where the linker put the program: its code, read-only data and data run
// from the first to the last.
extern "C" char __executable_start, _edata;

namespace tabrel {

void MapInStartPages()
{
    constexpr std::uintptr_t kPage = 4096;
    const auto imageStart = reinterpret_cast<std::uintptr_t>(&__executable_start) & ~(kPage - 1);
    const auto imageEnd = reinterpret_cast<std::uintptr_t>(&_edata);
    if (imageEnd > imageStart)
        ::madvise(reinterpret_cast<void*>(imageStart), imageEnd - imageStart, MADV_POPULATE_READ);

    // The stack below this frame, as deep as a look-up goes (a block read
    // into a local array among others); no mapping there: nothing happens.
    constexpr std::uintptr_t kStackBytes = 32 * 1024;
    const auto stackTop = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) & ~(kPage - 1);
    ::madvise(reinterpret_cast<void*>(stackTop - kStackBytes), kStackBytes, MADV_POPULATE_WRITE);

    // The heap grows from where a small block lands up to the program
    // break; a look-up's allocations fit in its first 64 KiB. A heap that is
    // not below the break (a sanitizer's allocator) is left alone.
    constexpr std::uintptr_t kHeapBytes = 64 * 1024;
    void* probe = std::malloc(16);
    const auto heap = reinterpret_cast<std::uintptr_t>(probe) & ~(kPage - 1);
    std::free(probe);
    const auto brk = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (probe && brk > heap)
        ::madvise(reinterpret_cast<void*>(heap), std::min(brk - heap, kHeapBytes), MADV_POPULATE_WRITE);
}

}  // namespace tabrel
