#pragma once
// The postings of one key, read a few ahead of the one in hand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>

namespace tabrel {

class CIndexStream;

/// Hands out the postings that follow a key found in an index stream, one
/// at a time, while holding the next few already read, so that the
/// dictionary reader can be told which lines come next. It reads and stops
/// where reading one posting at a time would: an offset below 0 ends the
/// list, and nothing is read after a posting with a negative file number.
/// A read error is kept until the postings before it have been handed out,
/// so a damaged index gives what reading one at a time gives.
class CPostingLookAhead {
public:
    struct Posting {
        std::int32_t offset = 0;
        std::int16_t fileId = 0;
        std::uint8_t type = 0;
    };

    /// Postings held ahead at most (a power of two).
    static constexpr std::size_t kDepth = 64;
    /// Offsets Ahead() gives at most.
    static constexpr std::size_t kAheadMax = 32;

    explicit CPostingLookAhead(CIndexStream& stream) : m_stream(stream) {}

    /// The next posting, or nothing after the last. Throws the read error
    /// that stands in the next posting's place.
    std::optional<Posting> Next();

    /// Offsets of the postings held after the one handed out last that
    /// `wanted` accepts, in their order, up to the first posting of another
    /// file and at most kAheadMax of them.
    template <class Wanted>
    std::span<const std::uint64_t> Ahead(Wanted wanted)
    {
        std::size_t n = 0;
        for (std::size_t i = m_head; i != m_head + m_count && n < kAheadMax; ++i) {
            const Posting& p = m_ring[i % kDepth];
            if (p.fileId != m_lastFileId)
                break;
            if (wanted(p))
                m_ahead[n++] = static_cast<std::uint64_t>(p.offset);
        }
        return {m_ahead.data(), n};
    }

private:
    void TopUp();

    CIndexStream& m_stream;
    std::array<Posting, kDepth> m_ring{};
    std::size_t m_head = 0;   // ring position of the posting handed out next
    std::size_t m_count = 0;  // postings held
    std::int16_t m_lastFileId = -1;
    std::array<std::uint64_t, kAheadMax> m_ahead{};
    bool m_ended = false;
    std::exception_ptr m_error;
};

}  // namespace tabrel
