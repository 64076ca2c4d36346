#include "document/TextFind.h"

#include <algorithm>

#include "text/Cp932Text.h"

namespace tabrel {

namespace {
unsigned char FoldAscii(unsigned char b)
{
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + ('a' - 'A')) : b;
}

// Whether `needle` matches `line` from byte `pos`, a character boundary:
// character for character, each of the same width; only single-byte
// characters are compared without regard to ASCII case.
bool MatchesAt(std::string_view line, std::size_t pos, std::string_view needle)
{
    std::size_t i = 0;
    while (i < needle.size()) {
        if (pos >= line.size())
            return false;
        const std::size_t width = CharBytesAt(needle, i);
        if (CharBytesAt(line, pos) != width)
            return false;
        if (width == 2) {
            if (line[pos] != needle[i] || line[pos + 1] != needle[i + 1])
                return false;
        } else if (FoldAscii(static_cast<unsigned char>(line[pos])) != FoldAscii(static_cast<unsigned char>(needle[i]))) {
            return false;
        }
        i += width;
        pos += width;
    }
    return true;
}
}  // namespace

std::size_t FindInLine(std::string_view line, std::string_view needle, std::size_t from)
{
    if (needle.empty() || needle.size() > line.size())
        return std::string_view::npos;
    // Characters from the line's start, so a second byte is never a start.
    for (std::size_t pos = 0; pos + needle.size() <= line.size(); pos += CharBytesAt(line, pos)) {
        if (pos >= from && MatchesAt(line, pos, needle))
            return pos;
    }
    return std::string_view::npos;
}

FindResult FindNext(const CExStringList& lines, std::string_view needle, std::size_t fromLine, std::size_t fromByte)
{
    const std::size_t count = lines.GetCount();
    if (needle.empty() || count == 0)
        return {};
    if (fromLine >= count) {
        fromLine = count;
        fromByte = 0;
    }
    for (std::size_t k = fromLine; k < count; ++k) {
        const std::string_view line = lines.GetAt(k);
        const std::size_t pos = FindInLine(line, needle, k == fromLine ? fromByte : 0);
        if (pos != std::string_view::npos)
            return {TextMatch{k, pos, pos + needle.size()}, false};
    }
    // From the top up to the starting point: on its own line only a match
    // before it is left, the rest having been searched above.
    for (std::size_t k = 0; k <= fromLine && k < count; ++k) {
        const std::size_t pos = FindInLine(lines.GetAt(k), needle, 0);
        if (pos != std::string_view::npos)
            return {TextMatch{k, pos, pos + needle.size()}, true};
    }
    return {};
}

}  // namespace tabrel
