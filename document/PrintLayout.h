#pragma once
// How a pane's lines go onto printed pages: a line wider than the page
// continues on the next printed line, indented, so nothing is cut off; and
// every page holds the same number of printed lines.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "index/ExStringList.h"

namespace tabrel {

/// One printed line: bytes [begin, end) of the pane's line `line`.
struct PrintedLine {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool continued = false;    ///< not the line's first piece: printed indented
    bool highlighted = false;  ///< in the highlight colours at `begin` (an odd number of ESC bytes before it)
    bool operator==(const PrintedLine&) const = default;
};

/// Width of bytes that hold no ESC, as they are drawn.
using ByteWidth = std::function<int(std::string_view bytes)>;

/// Appends the printed lines of `line` (the pane's line `index`, without
/// the bytes it does not draw) to `out`. The first starts at x = 0, the
/// others at x = `indent`; each is at most `width` wide, measured segment
/// by segment between ESC bytes as the pane draws, unless a single character
/// is wider. A printed line ends at the last space that lets it fit, the
/// spaces there left out, or else after the last character that fits, never
/// inside a double-byte character. An empty line gives one empty printed line.
void WrapLine(std::string_view line, std::size_t index, int width, int indent, const ByteWidth& measure,
              std::vector<PrintedLine>& out);

/// The printed lines of every line of `lines`, each less its last
/// `hiddenTail` bytes, in order.
std::vector<PrintedLine> WrapLines(const CExStringList& lines, std::size_t hiddenTail, int width, int indent,
                                   const ByteWidth& measure);

/// Pages for `printedLines` lines at `linesPerPage` (at least 1) a page: an
/// empty list still prints one page.
int PrintPageCount(std::size_t printedLines, int linesPerPage);

}  // namespace tabrel
