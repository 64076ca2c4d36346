#include "books/Windows1252Text.h"

#include "platform/Utf8Text.h"

namespace tabrel {

namespace {
// Characters of bytes 0x80-0x9F; 0xFFFD where Windows-1252 has none. Bytes
// 0xA0-0xFF are U+00A0-U+00FF.
constexpr char16_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 0x88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 0x98
};
}  // namespace

std::string Windows1252ToCp932(std::string_view bytes)
{
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            utf8 += ch;
        else
            AppendUtf8(utf8, b < 0xA0 ? kHigh[b - 0x80] : char32_t{b});
    }
    return Utf8TextToCp932(utf8);
}

}  // namespace tabrel
