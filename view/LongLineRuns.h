#pragma once
// Long lines measured and drawn a run at a time: a pane that paints or
// measures part of a line of thousands of characters pays for that part,
// not for the whole line at every paint.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QStaticText>

namespace tabrel {

/// Width of `bytes` as the panes draw them: segment by segment between the
/// highlight's ESC bytes, which take no room.
int SegmentsWidth(const QFontMetrics& fm, std::string_view bytes);

/// The runs of long lines, measured as far as they were asked for and kept
/// for the next paint. A line longer than kLongLineBytes is cut into runs
/// of at most kRunBytes between characters; each run is measured on its own
/// (ESC bytes left out) and placed right after the one before, and the
/// painting draws only the runs that reach the window. Lines shorter than
/// that are measured and drawn whole, as they always were.
class CLongLineRuns {
public:
    static constexpr std::size_t kLongLineBytes = 256;
    static constexpr std::size_t kRunBytes = 128;
    static bool IsLong(std::string_view line) { return line.size() > kLongLineBytes; }

    struct Run {
        std::size_t begin = 0;    ///< bytes of the line
        std::size_t end = 0;
        int x = 0;                ///< left edge, from the line's start
        int width = 0;
        bool highlighted = false;  ///< whether the run starts between ESC bytes
        /// The run laid out for drawing, made the first time it is drawn;
        /// empty for a run with ESC bytes, which is drawn segment by segment.
        std::shared_ptr<const QStaticText> text;
    };

    /// The runs of `line` in `font` whose right edge passes `left`, up to the
    /// first that reaches `right` (pixels from the line's start). With
    /// `laidOut`, each run without ESC bytes comes with its text laid out, kept
    /// for the next paint, so scrolling across a line does not shape it again.
    std::vector<Run> RunsBetween(std::string_view line, const QFont& font, int left, int right, bool laidOut = false);
    /// Width of the first `n` bytes of `line`, as the runs place them.
    int PrefixWidth(std::string_view line, const QFont& font, std::size_t n);
    /// Forgets every line measured.
    void Clear();

private:
    struct Line {
        std::string bytes;        // the line as it was measured
        std::vector<Run> runs;    // from the start, as far as measured
    };
    // The line's entry, measured until a run ends at or past `right`
    // pixels or byte `n`, whichever asks for more.
    Line& Measure(std::string_view line, const QFont& font, int right, std::size_t n);

    QFont m_font;
    // The lines of the last paints, by where their bytes are; an entry is
    // used only when its bytes are still the same.
    std::unordered_map<const char*, Line> m_lines;
};

}  // namespace tabrel
