#include "platform/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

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

// The code point of the well-formed `n`-byte sequence at the start of `s`.
char32_t DecodeUtf8(std::string_view s, std::size_t n)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    char32_t c = byte(0) & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < n; ++i)
        c = (c << 6) | (byte(i) & 0x3Fu);
    return c;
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
    thread_local Converter conv("CP932", "UTF-8");
    if (replaced)
        *replaced = 0;
    return conv.Run(utf8, [&](std::string_view rest, std::string& out) {
        const std::size_t n = SkipUtf8Char(rest);
        if (substitute && n > 1) {
            if (const std::optional<std::string_view> sub = substitute(DecodeUtf8(rest, n))) {
                out += *sub;
                return n;
            }
        }
        out += '?';
        if (replaced)
            ++*replaced;
        return n;
    });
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
