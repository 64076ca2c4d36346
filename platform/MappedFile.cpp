#include "platform/MappedFile.h"

#include <algorithm>

#include <atomic>
#include <csignal>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace tabrel {
namespace {

// The address ranges of the mapped files, read by the signal handler
// without a lock: a range counts while its start is not 0.
constexpr int kSlots = 64;
struct Range {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
};
Range g_ranges[kSlots];
struct sigaction g_previous {};

// SIGBUS in a guarded range (its file was cut): an empty page takes the
// place of the one that is gone, and the read is made again. Anything else
// goes to the handler there was before, or ends the process as it would
// have.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (const Range& range : g_ranges) {
        const std::uintptr_t start = range.start.load(std::memory_order_acquire);
        if (start != 0 && at >= start && at < range.end.load(std::memory_order_acquire)) {
            const std::uintptr_t pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
            if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
                return;
        }
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN && g_previous.sa_handler) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);  // the read is made again and ends the process
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previous);
    });
}

int TakeSlot(std::uintptr_t start, std::uintptr_t end)
{
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (g_ranges[i].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
            g_ranges[i].end.store(end, std::memory_order_release);
            g_ranges[i].start.store(start, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

}  // namespace

std::shared_ptr<const CMappedFile> CMappedFile::Map(int fd, std::uint64_t size, bool populate)
{
    if (size == 0 || size > SIZE_MAX)
        return nullptr;
    InstallHandler();
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | (populate ? MAP_POPULATE : 0), fd, 0);
    if (at == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const int slot = TakeSlot(start, start + static_cast<std::uintptr_t>(size));
    if (slot < 0) {
        ::munmap(at, static_cast<std::size_t>(size));
        return nullptr;
    }
    return std::shared_ptr<const CMappedFile>(new CMappedFile(static_cast<const char*>(at), static_cast<std::size_t>(size), slot));
}

CMappedFile::~CMappedFile()
{
    ::munmap(const_cast<char*>(m_bytes), m_size);
    g_ranges[m_slot].start.store(0, std::memory_order_release);
    g_ranges[m_slot].taken.store(false, std::memory_order_release);
}

void CMappedFile::ReadingInOrder(bool inOrder) const
{
    ::madvise(const_cast<char*>(m_bytes), m_size, inOrder ? MADV_SEQUENTIAL : MADV_NORMAL);
}

void CMappedFile::Populate(std::size_t from, std::size_t size) const
{
#if defined(MADV_POPULATE_READ)
    constexpr std::size_t kPage = 4096;
    if (from >= m_size)
        return;
    const std::size_t start = from & ~(kPage - 1);
    const std::size_t end = std::min(m_size, from + std::min(size, m_size - from));
    ::madvise(const_cast<char*>(m_bytes) + start, end - start, MADV_POPULATE_READ);
#else
    (void)from;
    (void)size;
#endif
}

}  // namespace tabrel
