#pragma once
// Byte tables and character classes of code page 932 text.
//
// A character is one byte, or a lead byte (0x81-0x9F, 0xE0-0xFC) followed by
// a second byte. Whether a byte is a lead byte depends on where it stands, so
// every positional test walks the text from its first byte.

#include <array>
#include <cstdint>

namespace tabrel {

/// Bits of the character-type table (indexed by byte value + 1; entry 0 is
/// end of file and has no bits). Bytes 0x80-0xFF have no bits.
enum CharTypeBits : std::uint8_t {
    kCtControl = 0x01,
    kCtSpace = 0x02,
    kCtPunct = 0x04,
    kCtPrint = 0x08,
    kCtHexDigit = 0x10,
    kCtDigit = 0x20,
    kCtUpper = 0x40,
    kCtLower = 0x80,
};

/// Bits of the double-byte table (indexed by byte value).
enum DbcsBits : std::uint8_t {
    kDbKatakana = 0x01,      ///< single-byte katakana 0xA6-0xDF
    kDbKanaPunct = 0x02,     ///< single-byte katakana punctuation 0xA1-0xA5
    kDbLead = 0x04,          ///< lead byte 0x81-0x9F, 0xE0-0xFC
    kDbTrail = 0x08,         ///< valid second byte 0x40-0x7E, 0x80-0xFC
};

// The tables, built at compile time and inline: they are asked for every
// byte of a text.
namespace char_tables {
struct ByteRange {
    unsigned first;
    unsigned last;
    std::uint8_t bits;
};

// Character-type bits by byte range; bytes 0x80-0xFF have none.
inline constexpr ByteRange kCharTypeRanges[] = {
    {0x00, 0x1F, kCtControl},   {0x7F, 0x7F, kCtControl},   {0x09, 0x0D, kCtSpace},
    {0x20, 0x20, kCtSpace},     {0x21, 0x2F, kCtPunct},     {0x3A, 0x40, kCtPunct},
    {0x5B, 0x60, kCtPunct},     {0x7B, 0x7E, kCtPunct},     {0x20, 0x7E, kCtPrint},
    {0x30, 0x39, kCtHexDigit},  {0x41, 0x46, kCtHexDigit},  {0x61, 0x66, kCtHexDigit},
    {0x30, 0x39, kCtDigit},     {0x41, 0x5A, kCtUpper},     {0x61, 0x7A, kCtLower},
};

inline constexpr ByteRange kDbcsRanges[] = {
    {0xA6, 0xDF, kDbKatakana}, {0xA1, 0xA5, kDbKanaPunct}, {0x81, 0x9F, kDbLead},
    {0xE0, 0xFC, kDbLead},     {0x40, 0x7E, kDbTrail},     {0x80, 0xFC, kDbTrail},
};

// Entry 0 stands for end of file (-1); byte b is at entry b + 1.
constexpr std::array<std::uint8_t, 257> MakeCharTypeTable()
{
    std::array<std::uint8_t, 257> table{};
    for (const ByteRange& r : kCharTypeRanges)
        for (unsigned b = r.first; b <= r.last; ++b)
            table[b + 1] |= r.bits;
    return table;
}

constexpr std::array<std::uint8_t, 256> MakeDbcsTable()
{
    std::array<std::uint8_t, 256> table{};
    for (const ByteRange& r : kDbcsRanges)
        for (unsigned b = r.first; b <= r.last; ++b)
            table[b] |= r.bits;
    return table;
}

inline constexpr std::array<std::uint8_t, 257> kCharTypeTable = MakeCharTypeTable();
inline constexpr std::array<std::uint8_t, 256> kDbcsTable = MakeDbcsTable();

}  // namespace char_tables

/// Character-type bits of a byte value, or of -1 (end of file: no bits).
inline std::uint8_t CharType(int byteOrEof)
{
    if (byteOrEof < -1 || byteOrEof > 0xFF)
        return 0;
    return char_tables::kCharTypeTable[static_cast<std::size_t>(byteOrEof + 1)];
}

/// Double-byte table bits of a byte value.
inline std::uint8_t DbcsType(unsigned char byte)
{
    return char_tables::kDbcsTable[byte];
}

inline bool IsLeadByte(unsigned char b) { return (DbcsType(b) & kDbLead) != 0; }
inline bool IsTrailByte(unsigned char b) { return (DbcsType(b) & kDbTrail) != 0; }
inline bool IsAsciiDigit(unsigned char b) { return (CharType(b) & kCtDigit) != 0; }
inline bool IsAsciiLetter(unsigned char b) { return (CharType(b) & (kCtUpper | kCtLower)) != 0; }

/// Class (3 to 8, or 10) of one double-byte character given as
/// lead byte * 256 + second byte.
int GetDbcsCharClass(unsigned code);

/// Class of the character covering byte position `pos` of the zero-terminated
/// `text`. `pos` may be -1 (just before the first byte, class 9) or the
/// position of the terminating zero byte; it must not lie beyond it.
int GetCharClass(const char* text, int pos);

/// Whether the `len` bytes of `text` starting at `pos` begin and end at a
/// change of character class. `pos + len` must not lie beyond the
/// terminating zero byte.
bool IsDelimitedMatch(const char* text, int pos, int len);

}  // namespace tabrel
