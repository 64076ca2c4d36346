#include "document/PrintLayout.h"

#include <algorithm>
#include <climits>

#include "text/Cp932Text.h"

namespace tabrel {

namespace {
constexpr char kEsc = '\x1b';

// Width of bytes [begin, end) of `line`, ESC bytes left out.
int RunWidth(std::string_view line, std::size_t begin, std::size_t end, const ByteWidth& measure)
{
    long long width = 0;
    std::size_t start = begin;
    for (std::size_t esc = line.find(kEsc, start); esc < end; esc = line.find(kEsc, start)) {
        width += measure(line.substr(start, esc - start));
        start = esc + 1;
    }
    if (start < end)
        width += measure(line.substr(start, end - start));
    return static_cast<int>(std::min<long long>(width, INT_MAX));
}
}  // namespace

void WrapLine(std::string_view line, std::size_t index, int width, int indent, const ByteWidth& measure,
              std::vector<PrintedLine>& out)
{
    // The character boundaries of the line, walked from its start.
    std::vector<std::size_t> bounds;
    for (std::size_t pos = 0; pos < line.size(); pos += CharBytesAt(line, pos))
        bounds.push_back(pos);
    bounds.push_back(line.size());

    std::size_t start = 0;  // an index into bounds
    bool highlighted = false;
    bool continued = false;
    do {
        const std::size_t begin = bounds[start];
        const int room = continued ? width - indent : width;
        // The most whole characters that fit, at least one (widths grow with the length).
        std::size_t fit = bounds.size() - 1;
        if (RunWidth(line, begin, line.size(), measure) > room) {
            std::size_t lo = start + 1, hi = bounds.size() - 1;
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo + 1) / 2;
                if (RunWidth(line, begin, bounds[mid], measure) <= room)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            fit = lo;
        }
        std::size_t end = fit;   // the printed line is [start, end)
        std::size_t next = fit;  // where the next one starts
        if (fit + 1 < bounds.size()) {
            // Break at the last space up to the first character that does not
            // fit, if something other than spaces comes before it.
            bool text = false;
            std::size_t space = 0;
            for (std::size_t k = start; k <= fit; ++k) {
                if (line[bounds[k]] == ' ') {
                    if (text)
                        space = k;
                } else {
                    text = true;
                }
            }
            if (space > start) {
                // The whole run of spaces there is the break.
                end = space;
                while (line[bounds[end - 1]] == ' ')
                    --end;
                next = space;
                while (next + 1 < bounds.size() && line[bounds[next]] == ' ')
                    ++next;
            }
        }
        out.push_back({index, begin, bounds[end], continued, highlighted});
        for (std::size_t k = start; k < next; ++k)
            highlighted ^= line[bounds[k]] == kEsc;
        start = next;
        continued = true;
    } while (start + 1 < bounds.size());
}

std::vector<PrintedLine> WrapLines(const CExStringList& lines, std::size_t hiddenTail, int width, int indent,
                                   const ByteWidth& measure)
{
    std::vector<PrintedLine> out;
    out.reserve(lines.GetCount());
    for (std::size_t k = 0; k < lines.GetCount(); ++k) {
        const std::string_view line = lines.GetAt(k);
        WrapLine(line.substr(0, line.size() >= hiddenTail ? line.size() - hiddenTail : 0), k, width, indent, measure,
                 out);
    }
    return out;
}

int PrintPageCount(std::size_t printedLines, int linesPerPage)
{
    const std::size_t perPage = static_cast<std::size_t>(std::max(1, linesPerPage));
    return static_cast<int>(std::clamp<std::size_t>((printedLines + perPage - 1) / perPage, 1, INT_MAX));
}

}  // namespace tabrel
