#include "text/CharClass.h"

#include <array>

namespace tabrel {
namespace {

constexpr bool InRange(unsigned code, unsigned first, unsigned last)
{
    return code >= first && code <= last;
}

// Lead byte followed by a valid second byte.
bool IsValidDbcsCode(unsigned code)
{
    return code <= 0xFFFF && IsLeadByte(static_cast<unsigned char>(code >> 8)) &&
           IsTrailByte(static_cast<unsigned char>(code & 0xFF));
}

unsigned Byte(const char* text, int pos)
{
    return static_cast<unsigned char>(text[pos]);
}

}  // namespace


int GetDbcsCharClass(unsigned code)
{
    if (code == 0x815B)  // prolonged sound mark goes with katakana
        return 3;
    if (InRange(code, 0x8141, 0x817A))
        return 7;
    if ((InRange(code, 0x889F, 0x9872) || InRange(code, 0x989F, 0xEA9E)) && IsValidDbcsCode(code))
        return 5;
    if (InRange(code, 0x829F, 0x82F1))
        return 4;
    if (InRange(code, 0x8340, 0x8396) && code != 0x837F)
        return 3;
    if (InRange(code, 0x824F, 0x8294))
        return 6;
    if (code == 0x8140)
        return 8;
    return 10;
}

int GetCharClass(const char* text, int pos)
{
    if (pos < 0)
        return 9;

    // Walk characters from the first byte up to pos. A lead byte just before
    // the terminating zero is a character by itself.
    int start = 0;
    while (start < pos) {
        if (IsLeadByte(static_cast<unsigned char>(text[start])) && text[start + 1] != '\0')
            start += 2;
        else
            start += 1;
    }

    const unsigned b = Byte(text, pos);
    if (start == pos) {
        if (IsLeadByte(static_cast<unsigned char>(b)))
            return GetDbcsCharClass((b << 8) | Byte(text, pos + 1));
    } else if (IsTrailByte(static_cast<unsigned char>(b))) {
        // pos is the second byte of the character starting at pos - 1.
        return GetDbcsCharClass((Byte(text, pos - 1) << 8) | b);
    }

    const std::uint8_t type = CharType(static_cast<int>(b));
    if ((type & kCtPunct) != 0 || (DbcsType(static_cast<unsigned char>(b)) & kDbKanaPunct) != 0)
        return 1;
    if ((type & (kCtDigit | kCtUpper | kCtLower)) != 0)
        return 0;
    if ((DbcsType(static_cast<unsigned char>(b)) & kDbKatakana) != 0)
        return 2;
    return 9;
}

bool IsDelimitedMatch(const char* text, int pos, int len)
{
    const int end = pos + len;
    return GetCharClass(text, pos) != GetCharClass(text, pos - 1) &&
           GetCharClass(text, end - 1) != GetCharClass(text, end);
}

}  // namespace tabrel
