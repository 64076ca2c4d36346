#include "text/Cp932Text.h"

#include "text/CharClass.h"

namespace tabrel {

std::size_t CharBytesAt(std::string_view text, std::size_t pos)
{
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool IsPickSpace(unsigned char b)
{
    return (CharType(b) & kCtSpace) != 0;
}

bool IsPickSeparator(unsigned char b)
{
    return (CharType(b) & (kCtSpace | kCtPunct)) != 0;
}

namespace {
// Width of the character at `pos` (2 for a double-byte character) and
// whether it ends a word: a pick separator, or full-width punctuation (the
// 0x81 row: quotes, dashes, brackets, the ideographic space, but not the
// iteration and prolonged-sound marks that belong to kana words). Texts
// converted from UTF-8 put such quotes and dashes right against words.
bool EndsWord(std::string_view line, std::size_t pos, std::size_t& width)
{
    const auto b = static_cast<unsigned char>(line[pos]);
    if (IsLeadByte(b) && pos + 1 < line.size()) {
        width = 2;
        const auto trail = static_cast<unsigned char>(line[pos + 1]);
        return b == 0x81 && !(trail >= 0x52 && trail <= 0x5B);
    }
    width = 1;
    return IsPickSeparator(b);
}
}  // namespace

std::string ExtractWord(std::string_view line, std::size_t i)
{
    if (i >= line.size())
        return {};
    // Characters from the line's start, so the second byte of a double-byte
    // character is never read as a character of its own.
    std::size_t start = 0;
    std::size_t pos = 0;
    std::size_t width = 1;
    for (;;) {
        const bool ends = EndsWord(line, pos, width);
        if (ends)
            start = pos + width;  // on it, or before i: the word starts after it
        if (pos + width > i)
            break;
        pos += width;
    }
    std::size_t end = start;
    while (end < line.size() && !EndsWord(line, end, width))
        end += width;
    return std::string(line.substr(start, end - start));
}

std::string LowerCp932(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (IsLeadByte(b) && i + 1 < out.size())
            ++i;  // the second byte may look like a capital: leave it
        else if (b >= 'A' && b <= 'Z')
            out[i] = static_cast<char>(b + ('a' - 'A'));
    }
    return out;
}

namespace {
bool IsLetter(unsigned char b)
{
    return (CharType(b) & (kCtUpper | kCtLower)) != 0;
}
}  // namespace

char* CTokenizer::Next()
{
    char* p = m_pNext;
    if (!p)
        return nullptr;
    while (*p && IsPickSeparator(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '\0') {
        m_pNext = nullptr;
        return nullptr;
    }

    char* const start = p;
    while (*p) {
        const auto b = static_cast<unsigned char>(*p);
        if (IsLeadByte(b)) {
            p += p[1] ? 2 : 1;
            continue;
        }
        if (IsPickSeparator(b)) {
            // p > start here: the token began with a non-separator.
            const auto before = static_cast<unsigned char>(p[-1]);
            const auto after = static_cast<unsigned char>(p[1]);
            const bool keep = (b == '\'' && IsLetter(before) && IsLetter(after)) ||
                              (IsAsciiDigit(before) && IsAsciiDigit(after));
            if (!keep) {
                *p = '\0';
                m_pNext = p + 1;
                return start;
            }
        }
        ++p;
    }
    m_pNext = nullptr;
    return start;
}

}  // namespace tabrel
