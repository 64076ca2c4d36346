#pragma once
// Converting a long text's pieces on threads of their own, ahead of the
// thread that takes their results: while the lines of one converted piece
// are added to a list, the next pieces are being converted. The results
// come back in the order the pieces were given. Each thread converts with a
// state of its own (`worker`), so a converter may carry state from piece to
// piece only where every piece starts afresh (a run of whole lines).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tabrel {

class CInOrderConverter {
public:
    /// A piece converted: its bytes, and numbers the conversion noted of
    /// them for the taking thread (where lines end, say).
    struct Result {
        std::string bytes;
        std::vector<std::uint32_t> marks;
    };

    /// `convert` turns a piece into its result on thread `worker` (0 up to
    /// the threads asked for); `first` is the value Next was given.
    using Convert = std::function<void(std::string_view piece, Result& result, std::size_t worker, bool first)>;

    explicit CInOrderConverter(Convert convert, std::size_t threads = 1);
    /// Waits for the pieces under way, then ends the threads.
    ~CInOrderConverter();
    CInOrderConverter(const CInOrderConverter&) = delete;
    CInOrderConverter& operator=(const CInOrderConverter&) = delete;

    /// Hands over a copy of `piece` (`first`: passed on to the conversion)
    /// and returns the result of the oldest piece handed over before it
    /// (waited for) once as many pieces as threads are under way, or nullptr
    /// while fewer are. The result stays valid until the next call. What
    /// `convert` threw for that piece is thrown here.
    const Result* Next(std::string_view piece, bool first = false);

    /// Waits for the oldest piece under way and returns its result (valid
    /// until the next call), or nullptr when none is under way. Called until
    /// nullptr, it leaves the threads idle until the next piece.
    const Result* Drain();

    /// The piece that `result` (given by Next or Drain) was converted from;
    /// valid as long as the result.
    std::string_view PieceOf(const Result* result) const;

private:
    struct Slot {
        std::string piece;
        Result result;
        bool first = false;
        bool done = false;
        std::exception_ptr error;
    };

    void Run(std::size_t worker);
    const Result* TakeOldest();
    Slot& SlotOf(std::size_t number) { return m_slots[number % m_slots.size()]; }

    Convert m_convert;
    std::vector<Slot> m_slots;   // a piece for each thread, and the result being read
    std::size_t m_threadCount;
    std::size_t m_handed = 0;    // pieces handed over (numbered from 0)
    std::size_t m_taken = 0;     // results taken, oldest first
    std::size_t m_started = 0;   // pieces a thread has taken up

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace tabrel
