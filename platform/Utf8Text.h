#pragma once
// Texts written in UTF-8: checking their bytes, and reading them as code
// page 932 bytes a piece at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabrel {

/// What a UTF-8 lead byte asks of the bytes after it: how many continuation
/// bytes follow, and the range of the first one where the shortest form or
/// the range of code points demands it (after E0, F0, ED and F4).
struct Utf8Lead {
    int need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
};
namespace utf8_tables {
// The lead of each byte, need 0 for those no character starts with; built
// at compile time, asked for every byte of a text.
constexpr std::array<Utf8Lead, 256> MakeLeadTable()
{
    std::array<Utf8Lead, 256> table{};
    for (unsigned b = 0xC2; b <= 0xDF; ++b)
        table[b].need = 1;
    for (unsigned b = 0xE0; b <= 0xEF; ++b)
        table[b].need = 2;
    table[0xE0].lo = 0xA0;  // overlong below it
    table[0xED].hi = 0x9F;  // surrogates above it
    for (unsigned b = 0xF0; b <= 0xF4; ++b)
        table[b].need = 3;
    table[0xF0].lo = 0x90;  // overlong below it
    table[0xF4].hi = 0x8F;  // past U+10FFFF above it
    return table;
}
inline constexpr std::array<Utf8Lead, 256> kLeads = MakeLeadTable();
}  // namespace utf8_tables

/// The lead of `b` (0x80-0xFF); nothing for a byte no character starts
/// with: a continuation byte, C0, C1 or F5-FF.
inline std::optional<Utf8Lead> Utf8LeadOf(unsigned char b)
{
    const Utf8Lead& lead = utf8_tables::kLeads[b];
    if (b < 0x80 || lead.need == 0)
        return std::nullopt;
    return lead;
}

/// One well-formed UTF-8 character: its code point and its length in bytes.
struct Utf8Char {
    char32_t code = 0;
    std::size_t bytes = 0;
};
/// The character that starts at byte `at` of `text` when it is well formed
/// (no overlong form, surrogate or code point past U+10FFFF, not cut by the
/// end of the text); nothing otherwise. ASCII bytes are characters of one
/// byte.
std::optional<Utf8Char> DecodeUtf8At(std::string_view text, std::size_t at);

/// Appends the UTF-8 bytes of the code point `c` (up to U+10FFFF) to `out`.
inline void AppendUtf8(std::string& out, char32_t c)
{
    const auto put = [&](char32_t v) { out += static_cast<char>(v); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

/// The end of the run of bytes below 0x80 that starts at byte `at` of
/// `text`: 16 bytes a step (an English text has runs of a few dozen bytes
/// between its curly quotes), then one at a time.
inline std::size_t AsciiRunEnd(std::string_view text, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
#if defined(__SSE2__)
    for (; at + 16 <= n; at += 16) {
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)));
        if (high != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#else
    for (; at + 8 <= n; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + at, sizeof word);
        if (word & 0x8080808080808080u)
            break;
    }
#endif
    while (at < n && p[at] < 0x80)
        ++at;
    return at;
}

/// Checks bytes given piece by piece for well-formed UTF-8: no stray or
/// missing continuation bytes, no overlong forms, surrogates or code points
/// past U+10FFFF. A character may straddle two pieces.
class CUtf8Check {
public:
    /// Checks the next piece.
    void Feed(std::string_view bytes);
    /// False once an invalid sequence was seen; nothing after it matters.
    bool IsValidSoFar() const { return m_valid; }
    /// Whether all bytes fed are well formed, end on a character boundary
    /// and hold at least one multi-byte character (a byte-order mark counts):
    /// a text to read as UTF-8 rather than as code page 932.
    bool IsUtf8Text() const { return m_valid && m_need == 0 && m_multiByte; }

private:
    int m_need = 0;             // continuation bytes still to come
    unsigned char m_lo = 0x80;  // range allowed for the next one
    unsigned char m_hi = 0xBF;
    bool m_valid = true;
    bool m_multiByte = false;
};

/// A UTF-8 text as code page 932 bytes: quotation marks and apostrophes of
/// every form become ASCII quotes (AsciiQuote), other characters code page
/// 932 lacks their stand-ins (Cp932Fallback) or "?", and so does each
/// invalid sequence. Accents written as combining marks are composed first
/// (NFC), so "e" + U+0301 reads as "é" does. `replaced`, when given, is set
/// to the number of "?" written for invalid sequences and characters
/// without a stand-in.
std::string Utf8TextToCp932(std::string_view utf8, std::size_t* replaced = nullptr);

/// Converts UTF-8 given piece by piece to code page 932 bytes as
/// Utf8TextToCp932 does. A byte-order mark at the very start is dropped.
class CUtf8ToCp932 {
public:
    /// Returns the code page 932 bytes of the characters `bytes` completes.
    /// A character cut off at the end is kept back for the next call, and so
    /// is a kana at the end with its combining marks, for a voicing mark in
    /// the next piece to join; combining accents at the start of the next
    /// piece compose with the letter this piece ended with. Unless `last`
    /// says no bytes follow: then everything is converted, and a character
    /// cut off is invalid, a "?" for each byte. Call with `last` at the end.
    std::string Convert(std::string_view bytes, bool last = false);
    /// As above, into `out` (what it held replaced, its room kept).
    void Convert(std::string_view bytes, bool last, std::string& out);
    /// How many bytes the last call kept back (at most 27: a kana with its
    /// marks, 24 bytes at most, and 3 bytes of a character cut off).
    std::size_t Pending() const { return m_pending.size(); }
    /// Goes on as after a line feed rather than at the start of a text: for
    /// converting whole lines from the middle of a text as a conversion of
    /// the whole text would. Nothing may be kept back.
    void StartAfterLineFeed()
    {
        m_atStart = false;
        m_previous = U'\n';
    }
    /// How many "?" all calls so far wrote for what could not be converted.
    std::size_t Replaced() const { return m_replaced; }
    /// Whether the bytes given so far hold an ill-formed sequence (a
    /// character cut off by the very end of the text aside): what
    /// CUtf8Check would say of them, found by the conversion itself.
    bool IllFormed() const { return m_illFormed; }

private:
    std::string m_pending;
    std::string m_text;     // the piece being converted, after what was kept back
    std::string m_scratch;  // the piece after the pass that readies it for the table
    std::size_t m_replaced = 0;
    bool m_atStart = true;
    bool m_illFormed = false;
    char32_t m_previous = 0;  // the character the last piece ended with, for a combining mark after it
};

}  // namespace tabrel
