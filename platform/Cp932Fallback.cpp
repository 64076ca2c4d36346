#include "platform/Cp932Fallback.h"

#include <algorithm>
#include <iterator>

namespace tabrel {
namespace {

struct Stand {
    char32_t c;
    std::string_view cp932;
};

// Punctuation and spaces, by code point. Curly quotes, the em dash, the
// ellipsis and most other punctuation iconv converts itself.
constexpr Stand kPunctuation[] = {
    {0x00A0, " "},         // no-break space
    {0x00A1, "!"},         // inverted exclamation mark
    {0x00AB, "\x81\xE1"},  // left guillemet: ≪
    {0x00AD, ""},          // soft hyphen
    {0x00B7, "\x81\x45"},  // middle dot: ・
    {0x00BB, "\x81\xE2"},  // right guillemet: ≫
    {0x00BF, "?"},         // inverted question mark
    {0x02BC, "\x81\x66"},  // modifier apostrophe: ’
    {0x2000, " "}, {0x2001, " "}, {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "},
    {0x2006, " "}, {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "},
    {0x200B, ""},          // zero-width space
    {0x200C, ""},          // zero-width non-joiner
    {0x200D, ""},          // zero-width joiner
    {0x2011, "-"},         // non-breaking hyphen
    {0x2012, "-"},         // figure dash
    {0x2013, "-"},         // en dash
    {0x201A, "\x81\x65"},  // low single quote: ‘
    {0x201B, "\x81\x65"},  // reversed single quote: ‘
    {0x201E, "\x81\x67"},  // low double quote: “
    {0x201F, "\x81\x67"},  // reversed double quote: “
    {0x2022, "\x81\x45"},  // bullet: ・
    {0x2027, "\x81\x45"},  // hyphenation point: ・
    {0x202F, " "},         // narrow no-break space
    {0x2039, "<"},         // single left angle quote
    {0x203A, ">"},         // single right angle quote
    {0x2044, "/"},         // fraction slash
    {0x205F, " "},         // medium mathematical space
    {0x2060, ""},          // word joiner
    {0xFEFF, ""},          // byte-order mark inside the text
};

// Base letters of U+00C0-U+017F, one byte each; '*' marks a letter written
// with two (kTwoLetters), '#' a character that is no letter (× and ÷).
constexpr std::string_view kBaseLetters =
    "AAAAAA*CEEEEIIII"  // U+00C0
    "DNOOOOO#OUUUUY**"  // U+00D0
    "aaaaaa*ceeeeiiii"  // U+00E0
    "dnooooo#ouuuuy*y"  // U+00F0
    "AaAaAaCcCcCcCcDd"  // U+0100
    "DdEeEeEeEeEeGgGg"  // U+0110
    "GgGgHhHhIiIiIiIi"  // U+0120
    "Ii**JjKkkLlLlLlL"  // U+0130
    "lLlNnNnNnnNnOoOo"  // U+0140
    "Oo**RrRrRrSsSsSs"  // U+0150
    "SsTtTtTtUuUuUuUu"  // U+0160
    "UuUuWwYyYZzZzZzs"; // U+0170
constexpr char32_t kFirstLetter = 0x00C0;

constexpr Stand kTwoLetters[] = {
    {0x00C6, "AE"}, {0x00DE, "Th"}, {0x00DF, "ss"}, {0x00E6, "ae"}, {0x00FE, "th"},
    {0x0132, "IJ"}, {0x0133, "ij"}, {0x0152, "OE"}, {0x0153, "oe"},
};

std::optional<std::string_view> Find(const Stand* first, const Stand* last, char32_t c)
{
    const Stand* it = std::lower_bound(first, last, c, [](const Stand& s, char32_t v) { return s.c < v; });
    if (it == last || it->c != c)
        return std::nullopt;
    return it->cp932;
}

}  // namespace

std::optional<std::string_view> Cp932Fallback(char32_t c)
{
    if (c >= kFirstLetter && c - kFirstLetter < kBaseLetters.size()) {
        const std::size_t i = c - kFirstLetter;
        switch (kBaseLetters[i]) {
        case '#':
            return std::nullopt;
        case '*':
            return Find(std::begin(kTwoLetters), std::end(kTwoLetters), c);
        default:
            return kBaseLetters.substr(i, 1);
        }
    }
    return Find(std::begin(kPunctuation), std::end(kPunctuation), c);
}

}  // namespace tabrel
