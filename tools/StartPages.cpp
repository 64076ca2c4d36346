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

// Where the linker put the program's code (and the read-only data after it).
extern "C" char __executable_start, etext;

namespace tabrel {

void MapInStartPages()
{
    constexpr std::uintptr_t kPage = 4096;
    const auto codeStart = reinterpret_cast<std::uintptr_t>(&__executable_start) & ~(kPage - 1);
    const auto codeEnd = reinterpret_cast<std::uintptr_t>(&etext);
    if (codeEnd > codeStart)
        ::madvise(reinterpret_cast<void*>(codeStart), codeEnd - codeStart, MADV_POPULATE_READ);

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
