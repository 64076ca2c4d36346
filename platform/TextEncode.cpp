#include "platform/TextEncode.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

#include "platform/Cp932.h"

namespace tabrel {

namespace {

// UTF-8 to Windows-1252 through iconv; a character it lacks, or a byte
// that is no UTF-8, becomes "?" and the conversion goes on after it.
std::string Utf8ToWindows1252(std::string_view utf8)
{
    struct Descriptor {
        iconv_t cd = ::iconv_open("WINDOWS-1252", "UTF-8");
        ~Descriptor()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                ::iconv_close(cd);
        }
    };
    thread_local Descriptor conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert from UTF-8 to Windows-1252");

    std::string out;
    out.reserve(utf8.size());
    ::iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    char buf[1024];
    char* src = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        const std::size_t rc = ::iconv(conv.cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // Step over the whole refused character: its lead byte and the
        // continuation bytes after it.
        std::size_t n = 1;
        while (n < left && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80 && n < 4)
            ++n;
        out += '?';
        src += n;
        left -= n;
        ::iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string EncodeCp932Text(std::string_view cp932, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return Cp932ToUtf8(cp932);
    case TextEncoding::Windows1252:
        return Utf8ToWindows1252(Cp932ToUtf8(cp932));
    case TextEncoding::Automatic:
    case TextEncoding::Cp932:
        break;
    }
    return std::string(cp932);
}

}  // namespace tabrel
