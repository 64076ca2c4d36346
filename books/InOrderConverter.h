#pragma once
// Converting a long text's pieces on a thread of its own, one piece ahead
// of the thread that takes their results: while the lines of one converted
// piece are added to a list, the next piece is being converted. The pieces
// are converted one after another, in the order given, so a converter that
// carries state from piece to piece may be used.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tabrel {

class CInOrderConverter {
public:
    /// `convert` turns a piece into its result; it runs on the thread.
    using Convert = std::function<void(std::string_view piece, std::string& result)>;

    explicit CInOrderConverter(Convert convert);
    /// Waits for the piece under way, then ends the thread.
    ~CInOrderConverter();
    CInOrderConverter(const CInOrderConverter&) = delete;
    CInOrderConverter& operator=(const CInOrderConverter&) = delete;

    /// Hands over a copy of `piece` and returns the result of the piece
    /// handed over before it (waited for), or nullptr when there was none.
    /// The result stays valid until the next call. What `convert` threw for
    /// that piece is thrown here.
    const std::string* Next(std::string_view piece);

    /// Waits for the piece under way and returns its result (valid until
    /// the next call), or nullptr when none is under way. `convert` is then
    /// idle until the next piece, so its state may be used meanwhile.
    const std::string* Drain();

    /// The piece that `result` (given by Next or Drain) was converted from;
    /// valid as long as the result.
    std::string_view PieceOf(const std::string* result) const { return m_piece[result - m_result]; }

    /// Whether a piece is under way (handed over, its result not yet taken).
    bool Busy() const { return m_handed; }

private:
    void Run();
    const std::string* WaitForPiece();

    Convert m_convert;
    std::string m_piece[2];
    std::string m_result[2];
    int m_slot = 0;         // the slot of the piece under way
    bool m_handed = false;  // a piece is under way (seen by the taking thread)

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_work = false;  // a piece waits for the thread
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace tabrel
