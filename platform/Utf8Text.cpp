#include "platform/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/Cp932.h"
#include "platform/Cp932Fallback.h"

namespace tabrel {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

std::optional<Utf8Char> DecodeUtf8At(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return std::nullopt;
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80)
        return Utf8Char{b, 1};
    const std::optional<Utf8Lead> lead = Utf8LeadOf(b);
    if (!lead)
        return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(lead->need) + 1;
    if (n > text.size() - at)
        return std::nullopt;
    char32_t c = b & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (k == 1 ? next < lead->lo || next > lead->hi : !IsContinuation(next))
            return std::nullopt;
        c = (c << 6) | (next & 0x3Fu);
    }
    return Utf8Char{c, n};
}

void CUtf8Check::Feed(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n && m_valid) {
        if (m_need == 0) {
            i = AsciiRunEnd(bytes, i);  // ASCII a run at a time
            if (i == n)
                break;
            const Utf8Lead& lead = utf8_tables::kLeads[p[i]];
            if (lead.need == 0) {
                m_valid = false;  // a stray continuation byte, C0, C1 or F5-FF
                break;
            }
            m_need = lead.need;
            m_lo = lead.lo;
            m_hi = lead.hi;
            m_multiByte = true;
            ++i;
            continue;
        }
        const unsigned char b = p[i++];
        if (b < m_lo || b > m_hi) {
            m_valid = false;
            break;
        }
        --m_need;
        m_lo = 0x80;
        m_hi = 0xBF;
    }
}

namespace {
// The voiced (U+3099) or semi-voiced (U+309A) kana of `base`, as NFC
// composes them; 0 when they do not compose.
char32_t ComposeKana(char32_t base, char32_t mark)
{
    const bool katakana = base >= 0x30A1 && base <= 0x30FA;
    const char32_t h = katakana ? base - 0x60 : base;
    const bool haRow = h >= 0x306F && h <= 0x307B && (h - 0x306F) % 3 == 0;
    if (mark == 0x3099) {
        if ((h >= 0x304B && h <= 0x3061 && h % 2 == 1) || h == 0x3064 || h == 0x3066 || h == 0x3068 || haRow)
            return base + 1;
        if (h == 0x3046)
            return katakana ? 0x30F4 : 0x3094;
    } else if (mark == 0x309A && haRow) {
        return base + 2;
    }
    return 0;
}
}  // namespace

namespace {
// Utf8TextToCp932 after text that ended with `previous` (0 after anything
// that nothing composes with), into `out`, with `text` for the pass before
// the conversion; leaves in `previous` the character it wrote last, and in
// `firstIllFormed` (when given) where the first ill-formed sequence begins
// (utf8.size() when there is none).
void Utf8TextAfter(std::string_view utf8, std::size_t* replaced, char32_t& previous, std::string& text, std::string& out,
                   std::size_t* firstIllFormed = nullptr)
{
    // One pass makes what iconv would refuse ASCII beforehand, so iconv then
    // runs over the whole text without stopping at every accented letter:
    // quotes of every form become ASCII quotes (iconv has full-width forms
    // for some), Latin letters their base letters; a combining accent after
    // a letter goes (composed, then read as its base letter: NFC's result),
    // and a combining voicing mark joins the kana before it.
    // Written through a pointer into room made beforehand: no character
    // comes out longer than it went in, so the writing never passes the
    // reading, and 16 bytes more take a step of 16 written whole.
    text.resize(utf8.size() + 16);
    char* w = text.data();
    const auto room = [&](std::size_t n) {
        if (static_cast<std::size_t>(text.data() + text.size() - w) < n) {
            const std::size_t at = static_cast<std::size_t>(w - text.data());
            text.resize(text.size() * 2 + n);
            w = text.data() + at;
        }
    };
    const auto put = [&](std::string_view bytes) {
        room(bytes.size());
        std::memcpy(w, bytes.data(), bytes.size());
        w += bytes.size();
    };
    std::size_t illFormed = utf8.size();
    bool ascii = true;  // nothing but ASCII written: nothing left for the table
    const std::size_t n16 = utf8.size() >= 16 ? utf8.size() - 16 : 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
#if defined(__SSE2__)
            // ASCII as it stands: 16 bytes copied a step, up to the first
            // other byte among them (the room holds 16 bytes more than any
            // step writes).
            std::size_t start = i;
            while (i < n16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(utf8.data() + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), bytes);
                const int high = _mm_movemask_epi8(bytes);
                const std::size_t step = high ? static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high))) : 16;
                i += step;
                w += step;
                if (high)
                    break;
            }
            if (i >= n16 || static_cast<unsigned char>(utf8[i]) < 0x80) {
                const std::size_t end = AsciiRunEnd(utf8, i);
                std::memcpy(w, utf8.data() + i, end - i);
                w += end - i;
                i = end;
            }
            if (i > start)
                previous = static_cast<unsigned char>(utf8[i - 1]);
#else
            const std::size_t end = AsciiRunEnd(utf8, i);  // ASCII as it stands, a run at a time
            put(utf8.substr(i, end - i));
            previous = static_cast<unsigned char>(utf8[end - 1]);
            i = end;
#endif
            continue;
        }
        char32_t c;
        std::size_t n;
        const auto next = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
        if (b >= 0xE1 && b <= 0xEC && i + 2 < utf8.size() && IsContinuation(next(1)) && IsContinuation(next(2))) {
            // Three bytes without a special first continuation range: most
            // punctuation, kana and kanji, decoded here.
            c = ((b & 0x0Fu) << 12) | ((next(1) & 0x3Fu) << 6) | (next(2) & 0x3Fu);
            n = 3;
        } else {
            const std::optional<Utf8Char> ch = DecodeUtf8At(utf8, i);
            if (!ch) {
                put(std::string_view(utf8.data() + i, 1));  // a byte iconv refuses as it stands
                ascii = false;
                illFormed = std::min(illFormed, i);
                previous = 0;
                ++i;
                continue;
            }
            c = ch->code;
            n = ch->bytes;
        }
        const bool afterLetter = (previous >= 'A' && previous <= 'Z') || (previous >= 'a' && previous <= 'z');
        if (c == 0x2019 || c == 0x2018) {  // the curly apostrophe and quotes, the commonest by far
            *w++ = '\'';
            previous = 0;
        } else if (c == 0x201C || c == 0x201D) {
            *w++ = '"';
            previous = 0;
        } else if (const std::optional<char> quote = AsciiQuote(c)) {
            *w++ = *quote;
            previous = 0;
        } else if (c >= 0x0300 && c <= 0x036F && afterLetter) {
            // a combining accent on a letter already written as its base letter
        } else if (const char32_t composed = (c == 0x3099 || c == 0x309A) ? ComposeKana(previous, c) : 0) {
            w -= 3;  // the kana before, three bytes in UTF-8
            std::string composedBytes;
            AppendUtf8(composedBytes, composed);
            put(composedBytes);
            ascii = false;
            previous = composed;
        } else if (const std::optional<std::string_view> letters =
                       c >= 0x00C0 && c <= 0x017F ? Cp932Fallback(c) : std::nullopt) {
            put(*letters);
            ascii = ascii && std::all_of(letters->begin(), letters->end(), [](char l) { return static_cast<unsigned char>(l) < 0x80; });
            previous = letters->empty() ? 0 : static_cast<unsigned char>(letters->back());
        } else {
            put(utf8.substr(i, n));
            ascii = false;
            previous = c;
        }
        i += n;
    }
    text.resize(static_cast<std::size_t>(w - text.data()));
    if (firstIllFormed)
        *firstIllFormed = illFormed;
    if (ascii) {
        out.swap(text);  // already code page 932; the buffers trade places
        if (replaced)
            *replaced = 0;
        return;
    }
    Utf8ToCp932(text, Cp932Fallback, replaced, out);
}
}  // namespace

std::string Utf8TextToCp932(std::string_view utf8, std::size_t* replaced)
{
    char32_t previous = 0;  // the character last written, 0 after anything else
    std::string text, out;
    Utf8TextAfter(utf8, replaced, previous, text, out);
    return out;
}

namespace {
// The well-formed character that ends just before `end` in `text`: where it
// starts and its code point; nothing when the bytes there are not one.
std::optional<std::pair<std::size_t, char32_t>> CharBefore(std::string_view text, std::size_t end)
{
    std::size_t start = end;
    while (start > 0 && end - start < 4) {
        --start;
        const auto b = static_cast<unsigned char>(text[start]);
        if (IsContinuation(b))
            continue;
        if (b < 0x80)
            return start + 1 == end ? std::optional(std::pair<std::size_t, char32_t>(start, b)) : std::nullopt;
        const std::optional<Utf8Char> ch = DecodeUtf8At(text.substr(0, end), start);
        if (!ch || ch->bytes != end - start)
            return std::nullopt;
        return std::pair<std::size_t, char32_t>(start, ch->code);
    }
    return std::nullopt;
}

bool IsCombiningMark(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || c == 0x3099 || c == 0x309A; }

// Where the kana that ends `text`, with the combining marks after it,
// begins: a voicing mark at the start of the next piece joins it, so it
// must be converted with that piece. text.size() when the text does not end
// so, or when the stretch is longer than a kana with a few marks needs.
std::size_t HeldLetterStart(std::string_view text)
{
    constexpr std::size_t kMostHeld = 24;
    std::size_t start = text.size();
    for (;;) {
        const auto before = CharBefore(text, start);
        if (!before || text.size() - before->first > kMostHeld)
            return text.size();
        const char32_t c = before->second;
        start = before->first;
        if (IsCombiningMark(c))
            continue;
        return c >= 0x3041 && c <= 0x30FA ? start : text.size();
    }
}
}  // namespace

namespace {
// The bytes at the end of `text` that begin a well-formed character and
// lack the rest of it; 0 when it does not end so.
std::size_t CutCharBytes(std::string_view text)
{
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if (IsContinuation(b))
            continue;
        const Utf8Lead& lead = utf8_tables::kLeads[b];
        if (b < 0x80 || lead.need < static_cast<int>(back))
            return 0;
        for (std::size_t k = 1; k < back; ++k) {
            const auto next = static_cast<unsigned char>(text[text.size() - back + k]);
            if (k == 1 ? next < lead.lo || next > lead.hi : !IsContinuation(next))
                return 0;
        }
        return back;
    }
    return 0;
}
}  // namespace

std::string CUtf8ToCp932::Convert(std::string_view bytes, bool last)
{
    std::string out;
    Convert(bytes, last, out);
    return out;
}

void CUtf8ToCp932::Convert(std::string_view bytes, bool last, std::string& out)
{
    // The piece after what was kept back, in memory kept from call to call;
    // the bytes as they are when nothing was.
    std::string_view text = bytes;
    if (!m_pending.empty() || m_atStart) {
        m_text.assign(m_pending);
        m_text += bytes;
        m_pending.clear();
        text = m_text;
    }
    if (m_atStart) {
        if (!last && text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
            m_pending = text;  // perhaps a byte-order mark: wait for the rest
            out.clear();
            return;
        }
        m_atStart = false;
        if (text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
    }
    // Keep back a character whose continuation bytes have not all come:
    // its lead byte is among the last three bytes.
    for (std::size_t back = 1; !last && back <= 3 && back <= text.size(); ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if (IsContinuation(b))
            continue;
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (length > back) {
            m_pending = text.substr(text.size() - back);
            text.remove_suffix(back);
        }
        break;
    }
    // A combining accent at the start of the next piece goes as it would
    // after the letter before it in one piece (the letter written before
    // is carried over); a kana is kept back for a voicing mark to join it.
    if (!last) {
        const std::size_t held = HeldLetterStart(text);
        if (held < text.size()) {
            m_pending.insert(0, text.substr(held));
            text.remove_suffix(text.size() - held);
        }
    }
    std::size_t replaced = 0;
    std::size_t illFormed = 0;
    Utf8TextAfter(text, &replaced, m_previous, m_scratch, out, &illFormed);
    // A character cut off by the end of the text is not counted: a check of
    // the bytes finds nothing wrong before the end.
    if (illFormed < text.size() - (last ? CutCharBytes(text) : 0))
        m_illFormed = true;
    if (m_previous >= 0x3041 && m_previous <= 0x30FA)
        m_previous = 0;  // a kana written already: a voicing mark can no longer join it
    m_replaced += replaced;
}

}  // namespace tabrel
