#include "platform/Utf8Text.h"

#include <optional>
#include <utility>

#include "platform/Cp932.h"
#include "platform/Cp932Fallback.h"

namespace tabrel {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

std::optional<Utf8Lead> Utf8LeadOf(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return Utf8Lead{1};
    Utf8Lead lead;
    if (b >= 0xE0 && b <= 0xEF) {
        lead.need = 2;
        if (b == 0xE0)
            lead.lo = 0xA0;  // overlong below it
        else if (b == 0xED)
            lead.hi = 0x9F;  // surrogates above it
        return lead;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        lead.need = 3;
        if (b == 0xF0)
            lead.lo = 0x90;  // overlong below it
        else if (b == 0xF4)
            lead.hi = 0x8F;  // past U+10FFFF above it
        return lead;
    }
    return std::nullopt;
}

void CUtf8Check::Feed(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size() && m_valid; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (m_need > 0) {
            if (b < m_lo || b > m_hi) {
                m_valid = false;
                break;
            }
            --m_need;
            m_lo = 0x80;
            m_hi = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
        const std::optional<Utf8Lead> lead = Utf8LeadOf(b);
        if (!lead) {
            m_valid = false;
            break;
        }
        m_need = lead->need;
        m_lo = lead->lo;
        m_hi = lead->hi;
        m_multiByte = true;
    }
}

std::string Utf8TextToCp932(std::string_view utf8)
{
    // Quotes become ASCII before iconv sees them, as it has full-width forms
    // for some. All of them are characters of two bytes led by C2 or CA, or
    // of three led by E2, and become one byte: the text only shrinks.
    std::string text;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b != 0xC2 && b != 0xCA && b != 0xE2)
            continue;
        const std::size_t n = b == 0xE2 ? 3 : 2;
        if (i + n > utf8.size())
            break;
        char32_t c = b & (n == 2 ? 0x1Fu : 0x0Fu);
        bool wellFormed = true;
        for (std::size_t k = 1; k < n && wellFormed; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            wellFormed = IsContinuation(next);
            c = (c << 6) | (next & 0x3Fu);
        }
        if (!wellFormed)
            continue;
        if (const std::optional<char> quote = AsciiQuote(c)) {
            text.append(utf8.substr(copied, i - copied));
            text += *quote;
            copied = i + n;
        }
        i += n - 1;
    }
    if (copied == 0)
        return Utf8ToCp932(utf8, Cp932Fallback);
    text.append(utf8.substr(copied));
    return Utf8ToCp932(text, Cp932Fallback);
}

std::string CUtf8ToCp932::Convert(std::string_view bytes, bool last)
{
    std::string text = std::exchange(m_pending, {});
    text += bytes;
    if (m_atStart) {
        if (!last && text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
            m_pending = std::move(text);  // perhaps a byte-order mark: wait for the rest
            return {};
        }
        m_atStart = false;
        if (text.starts_with(kByteOrderMark))
            text.erase(0, kByteOrderMark.size());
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
            text.resize(text.size() - back);
        }
        break;
    }
    return Utf8TextToCp932(text);
}

}  // namespace tabrel
