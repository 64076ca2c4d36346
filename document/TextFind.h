#pragma once
// Finding a text in the document's text lines, for the text pane's Find:
// ASCII letters match either case, every other byte only itself, and a
// match starts and ends on character boundaries.

#include <cstddef>
#include <optional>
#include <string_view>

#include "index/ExStringList.h"

namespace tabrel {

/// An occurrence: bytes [begin, end) of text line `line`.
struct TextMatch {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextMatch&) const = default;
};

/// Where `needle` first occurs in `line` starting at or after byte `from`,
/// or npos. A match never starts on the second byte of a double-byte
/// character, nor ends inside one. An empty needle occurs nowhere.
std::size_t FindInLine(std::string_view line, std::string_view needle, std::size_t from);

struct FindResult {
    std::optional<TextMatch> match;  ///< nothing: the needle occurs in no line
    bool wrapped = false;            ///< found only by going on from the first line
};

/// The first occurrence of `needle` in `lines` that starts at or after byte
/// `fromByte` of line `fromLine`; when there is none up to the last line,
/// the first one from the first line on (wrapped), which may be the one at
/// the starting point itself. A position past the last line starts at the end.
FindResult FindNext(const CExStringList& lines, std::string_view needle, std::size_t fromLine, std::size_t fromByte);

}  // namespace tabrel
