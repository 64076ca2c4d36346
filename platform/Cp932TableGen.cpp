// Writes the code page 932 tables, asked of iconv at build time, so that a
// program converts with them without opening iconv (a statically linked one
// would load a second C library for that):
//   - TO_UTF8: the UTF-8 of every single byte and every pair of code page
//     932, as this system's iconv converts it (CCp932ToUtf8Table);
//   - FROM_UTF8: the code page 932 bytes of every character of the Basic
//     Multilingual Plane, as iconv converts it alone (Utf8ToCp932).
//
//     tabrel_cp932_table_gen TO_UTF8 FROM_UTF8

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <iconv.h>
#include <string>

#include "platform/Utf8Text.h"

namespace {

bool IsLead(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The UTF-8 of code point `c`, its bytes packed from the lowest (any
// character fits in four).
std::uint32_t PackedUtf8(char32_t c)
{
    std::string utf8;
    tabrel::AppendUtf8(utf8, c);
    std::uint32_t packed = 0;
    for (auto b = utf8.rbegin(); b != utf8.rend(); ++b)
        packed = packed << 8 | static_cast<unsigned char>(*b);
    return packed;
}

// What iconv gives for `bytes` as one character: its UTF-8, packed; 0 when
// it refuses them or does not take them as exactly one character.
std::uint32_t Ask(iconv_t cd, const unsigned char* bytes, std::size_t size)
{
    static_assert(sizeof(wchar_t) == 4, "WCHAR_T is UCS-4");
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), size > 1 ? static_cast<char>(bytes[1]) : '\0'};
    wchar_t out[4];
    char* src = in;
    std::size_t left = size;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t room = sizeof out;
    if (::iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) || left != 0)
        return 0;
    if (dst - reinterpret_cast<char*>(out) != static_cast<std::ptrdiff_t>(sizeof(wchar_t)))
        return 0;
    return PackedUtf8(static_cast<char32_t>(out[0]));
}

// The code page 932 bytes iconv gives for character `c` alone: below 0x100
// one byte, else two (lead byte high); 0 where iconv gives none.
std::uint16_t Cp932Of(iconv_t cd, char32_t c)
{
    std::string utf8;
    tabrel::AppendUtf8(utf8, c);
    char* src = utf8.data();
    std::size_t inSize = utf8.size();
    char out[8];
    char* dst = out;
    std::size_t room = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(cd, &src, &inSize, &dst, &room) == static_cast<std::size_t>(-1) || inSize != 0)
        return 0;
    const std::size_t n = static_cast<std::size_t>(dst - out);
    const auto byte = [&](std::size_t i) { return static_cast<std::uint16_t>(static_cast<unsigned char>(out[i])); };
    if (n == 1 && byte(0) != 0)
        return byte(0);
    if (n == 2 && byte(0) >= 0x81)
        return static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
    return 0;
}

// Appends entry `index` of a table: its value, and a line break after
// every sixteenth.
void AppendEntry(std::string& text, unsigned value, std::size_t index)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%X,", value);
    text += number;
    text += index % 16 == 15 ? "\n" : "";
}

bool WriteFile(const char* path, const std::string& text)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabrel_cp932_table_gen TO_UTF8 FROM_UTF8\n");
        return 2;
    }
    const iconv_t cd = ::iconv_open("WCHAR_T", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("tabrel_cp932_table_gen: iconv cannot convert from CP932");
        return 1;
    }
    std::string text =
        "// Made by tabrel_cp932_table_gen from iconv's answers; not to be edited.\n"
        "// The UTF-8 of each byte, then of each pair by lead byte (0x81-0x9F,\n"
        "// then 0xE0-0xFC) and second byte, packed from the lowest byte; 0 for none.\n";
    text += "constexpr std::uint32_t kSingleUtf8[256] = {\n";
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        AppendEntry(text, IsLead(b) ? 0u : Ask(cd, &byte, 1), b);
    }
    text += "};\nconstexpr std::uint32_t kPairUtf8[60][256] = {\n";
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead))
            continue;
        text += "{";
        for (unsigned trail = 0; trail < 256; ++trail) {
            const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            // Only 0x40-0x7E and 0x80-0xFC follow a lead byte.
            const bool follows = trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
            AppendEntry(text, follows ? Ask(cd, pair, 2) : 0u, trail);
        }
        text += "},\n";
    }
    text += "};\n";
    ::iconv_close(cd);

    const iconv_t from = ::iconv_open("CP932", "UTF-8");
    if (from == reinterpret_cast<iconv_t>(-1)) {
        std::perror("tabrel_cp932_table_gen: iconv cannot convert to CP932");
        return 1;
    }
    std::string bmp =
        "// Made by tabrel_cp932_table_gen from iconv's answers; not to be edited.\n"
        "// The code page 932 bytes of each character of the Basic Multilingual\n"
        "// Plane: below 0x100 one byte, else two, lead byte high; 0 for none.\n"
        "constexpr std::uint16_t kCp932OfBmp[0x10000] = {\n";
    for (char32_t c = 0; c < 0x10000; ++c) {
        const bool asked = c >= 0x80 && !(c >= 0xD800 && c <= 0xDFFF);
        AppendEntry(bmp, asked ? Cp932Of(from, c) : 0u, c);
    }
    bmp += "};\n";
    ::iconv_close(from);
    return WriteFile(argv[1], text) && WriteFile(argv[2], bmp) ? 0 : 1;
}
