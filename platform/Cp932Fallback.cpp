#include "platform/Cp932Fallback.h"

#include <algorithm>
#include <iterator>

namespace tabrel {
namespace {

struct Stand {
    char32_t c;
    std::string_view cp932;
};

// Punctuation and spaces, by code point. The em dash, the ellipsis and
// most other punctuation iconv converts itself; quotes are AsciiQuote's.
constexpr Stand kPunctuation[] = {
    {0x00A0, " "},         // no-break space
    {0x00A1, "!"},         // inverted exclamation mark
    {0x00AB, "\x81\xE1"},  // left guillemet: ≪
    {0x00AD, ""},          // soft hyphen
    {0x00B7, "\x81\x45"},  // middle dot: ・
    {0x00BB, "\x81\xE2"},  // right guillemet: ≫
    {0x00BF, "?"},         // inverted question mark
    {0x2000, " "}, {0x2001, " "}, {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "},
    {0x2006, " "}, {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "},
    {0x200B, ""},          // zero-width space
    {0x200C, ""},          // zero-width non-joiner
    {0x200D, ""},          // zero-width joiner
    {0x2011, "-"},         // non-breaking hyphen
    {0x2012, "-"},         // figure dash
    {0x2013, "-"},         // en dash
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

// Quotation marks, apostrophes and primes of other forms, by code point.
struct Quote {
    char32_t c;
    char ascii;
};
constexpr Quote kQuotes[] = {
    {0x00B4, '\''},  // acute accent, written for an apostrophe: "don´t"
    {0x02B9, '\''},  // modifier prime
    {0x02BA, '"'},   // modifier double prime
    {0x02BB, '\''},  // modifier turned comma
    {0x02BC, '\''},  // modifier apostrophe
    {0x02BD, '\''},  // modifier reversed comma
    {0x2018, '\''},  // left single quote
    {0x2019, '\''},  // right single quote, the apostrophe of most UTF-8 texts
    {0x201A, '\''},  // low single quote
    {0x201B, '\''},  // reversed single quote
    {0x201C, '"'},   // left double quote
    {0x201D, '"'},   // right double quote
    {0x201E, '"'},   // low double quote
    {0x201F, '"'},   // reversed double quote
    {0x2032, '\''},  // prime
    {0x2033, '"'},   // double prime
    {0x2035, '\''},  // reversed prime
    {0x2036, '"'},   // reversed double prime
};

std::optional<std::string_view> Find(const Stand* first, const Stand* last, char32_t c)
{
    const Stand* it = std::lower_bound(first, last, c, [](const Stand& s, char32_t v) { return s.c < v; });
    if (it == last || it->c != c)
        return std::nullopt;
    return it->cp932;
}

}  // namespace

std::optional<char> AsciiQuote(char32_t c)
{
    const Quote* it = std::lower_bound(std::begin(kQuotes), std::end(kQuotes), c,
                                       [](const Quote& q, char32_t v) { return q.c < v; });
    if (it == std::end(kQuotes) || it->c != c)
        return std::nullopt;
    return it->ascii;
}

std::optional<std::string_view> Cp932Fallback(char32_t c)
{
    if (const std::optional<char> quote = AsciiQuote(c))
        return *quote == '"' ? std::string_view("\"") : std::string_view("'");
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
