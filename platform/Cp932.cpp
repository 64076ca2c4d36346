#include "platform/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include <iconv.h>

#include "platform/Utf8Text.h"

namespace tabrel {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { ::iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on a sequence iconv refuses, `refused(rest, out)`
    // appends what stands for it and returns how many bytes to skip.
    template <typename Refused>
    std::string Run(std::string_view in, Refused refused)
    {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 4);
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        char buf[1024];
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            const std::size_t rc = ::iconv(m_cd, &src, &left, &dst, &room);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (cut off at the end): replace and step over it.
            const std::size_t n = std::min(left, std::max<std::size_t>(1, refused(std::string_view(src, left), out)));
            src += n;
            left -= n;
            ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// A refused UTF-8 sequence: drop one whole character when it is well formed
// (a character code page 932 lacks), else one byte.
std::size_t SkipUtf8Char(std::string_view s)
{
    const unsigned char b = static_cast<unsigned char>(s[0]);
    std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
    if (b >= 0xF5)
        n = 1;
    if (n > s.size())
        return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;
    }
    return n;
}


// The code page 932 bytes iconv gives for each character of the Basic
// Multilingual Plane alone (asked when the core was built): kCp932OfBmp.
#include "platform/Utf8ToCp932Data.inc"

// A well-formed UTF-8 character of two or three bytes at byte `at` of `s`:
// its code point; 0 otherwise.
char32_t BmpCharAt(std::string_view s, std::size_t at)
{
    const std::optional<Utf8Char> ch = DecodeUtf8At(s, at);
    return ch && (ch->bytes == 2 || ch->bytes == 3) ? ch->code : 0;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    thread_local Converter conv("UTF-8", "CP932");
    // Only the first byte goes, so a valid character after a stray lead byte is kept.
    return conv.Run(cp932, [](std::string_view, std::string& out) -> std::size_t {
        out += "\xEF\xBF\xBD";
        return 1;
    });
}

std::string Utf8ToCp932(std::string_view utf8, std::size_t* replaced)
{
    return Utf8ToCp932(utf8, nullptr, replaced);
}

std::string Utf8ToCp932(std::string_view utf8, Cp932Substitute substitute, std::size_t* replaced)
{
    std::string out;
    Utf8ToCp932(utf8, substitute, replaced, out);
    return out;
}

void Utf8ToCp932(std::string_view utf8, Cp932Substitute substitute, std::size_t* replaced, std::string& out)
{
    if (replaced)
        *replaced = 0;
    std::size_t refusedCount = 0;
    const auto refused = [&](std::string_view rest, std::string& to) {
        const std::size_t n = SkipUtf8Char(rest);
        if (substitute && n > 1) {
            const std::optional<Utf8Char> ch = DecodeUtf8At(rest, 0);
            if (const std::optional<std::string_view> sub = ch && ch->bytes == n ? substitute(ch->code) : std::nullopt) {
                to += *sub;
                return n;
            }
        }
        to += '?';
        ++refusedCount;
        return n;
    };
    // ASCII as it is, the characters iconv converts from its table, and only
    // the rest, up to the next ASCII byte, through iconv itself (opened then).
    out.clear();
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A stretch of ASCII and of characters the table has.
        std::size_t start = i;
        for (;;) {
            i = AsciiRunEnd(utf8, i);
            out.append(utf8.substr(start, i - start));
            if (i == utf8.size())
                break;
            const char32_t c = BmpCharAt(utf8, i);
            const std::uint16_t code = c ? kCp932OfBmp[c] : 0;
            if (code == 0)
                break;
            if (code < 0x100) {
                out += static_cast<char>(code);
            } else {
                out += static_cast<char>(code >> 8);
                out += static_cast<char>(code & 0xFF);
            }
            i += c < 0x800 ? 2 : 3;
            start = i;
        }
        if (i == utf8.size())
            break;
        // What the table lacks, up to the next ASCII byte, as iconv has it.
        std::size_t end = i;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80)
            ++end;
        thread_local Converter conv("CP932", "UTF-8");
        out += conv.Run(utf8.substr(i, end - i), refused);
        i = end;
    }
    if (replaced)
        *replaced = refusedCount;
}

std::string Utf8ToWindows1252(std::string_view utf8)
{
    thread_local Converter conv("WINDOWS-1252", "UTF-8");
    return conv.Run(utf8, [](std::string_view rest, std::string& out) {
        out += '?';
        return SkipUtf8Char(rest);
    });
}

}  // namespace tabrel
