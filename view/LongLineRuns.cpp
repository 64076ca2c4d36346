/*
 * Measures long lines in runs of whole characters and keeps them per line, keyed by the address of
 * the line's bytes and checked against a copy of those bytes. Measure extends a line's runs only
 * as far as a caller needs, so RunsBetween for painting and PrefixWidth for positions share the
 * same runs and x offsets. A change of font drops every kept line, since all widths depend on it.
 */
#include "view/LongLineRuns.h"

#include <algorithm>
#include <cstring>

#include <QFontMetrics>

#include "text/CharClass.h"
#include "view/QtText.h"

namespace tabrel {

namespace {
constexpr char kEsc = '\x1b';
// Lines kept: a few screens of them.
constexpr std::size_t kMostLines = 256;
}  // namespace

// Sums the advance of each piece between ESC bytes, so the ESC bytes add nothing: "ab\x1bcd"
// measures as width("ab") + width("cd").
int SegmentsWidth(const QFontMetrics& fm, std::string_view bytes)
{
    int width = 0;
    std::size_t start = 0;
    for (std::size_t esc = bytes.find(kEsc); esc != std::string_view::npos; esc = bytes.find(kEsc, start)) {
        width += fm.horizontalAdvance(FromCp932(bytes.substr(start, esc - start)));
        start = esc + 1;
    }
    return width + fm.horizontalAdvance(FromCp932(bytes.substr(start)));
}

void CLongLineRuns::Clear()
{
    m_lines.clear();
}

CLongLineRuns::Line& CLongLineRuns::Measure(std::string_view line, const QFont& font, int right, std::size_t n)
{
    if (font != m_font) {
        m_lines.clear();
        m_font = font;
    }
    Line* known = nullptr;
    // A line at the same address whose bytes now differ loses its old entry and is measured again
    // from its start.
    if (const auto found = m_lines.find(line.data()); found != m_lines.end()) {
        if (found->second.bytes == line)
            known = &found->second;
        else
            m_lines.erase(found);  // other bytes there now
    }
    if (!known) {
        if (m_lines.size() >= kMostLines)
            m_lines.clear();
        known = &m_lines.emplace(line.data(), Line{std::string(line), {}}).first->second;
    }
    Line& entry = *known;
    const QFontMetrics fm(m_font);
    for (;;) {
        const Run* last = entry.runs.empty() ? nullptr : &entry.runs.back();
        const std::size_t begin = last ? last->end : 0;
        // Stops at the end of the line, or once the last run reaches `right` pixels and byte `n`
        // is covered; RunsBetween passes n = 0 and PrefixWidth passes right = 0, so only one of
        // the two limits counts in each call.
        if (begin >= line.size() || (last && last->x + last->width >= right && begin >= n))
            break;
        // The next run: as many whole characters as fit in kRunBytes.
        std::size_t end = begin;
        while (end < line.size()) {
            // A lead byte takes its trail byte along, so no run splits a double-byte character; a
            // 300-byte single-byte line becomes runs [0,128), [128,256), [256,300).
            const std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(line[end])) ? 2 : 1);
            if (next - begin > kRunBytes || next > line.size())
                break;
            end = next;
        }
        if (end == begin)
            end = line.size();  // a lead byte cut off at the very end
        Run run;
        run.begin = begin;
        run.end = end;
        run.x = last ? last->x + last->width : 0;
        // Each ESC byte of the run before switches the colours.
        if (last)
            run.highlighted = last->highlighted != (std::count(line.data() + last->begin, line.data() + last->end, kEsc) % 2 != 0);
        run.width = SegmentsWidth(fm, line.substr(begin, end - begin));
        entry.runs.push_back(run);
    }
    return entry;
}

std::vector<CLongLineRuns::Run> CLongLineRuns::RunsBetween(std::string_view line, const QFont& font, int left, int right,
                                                           bool laidOut)
{
    Line& entry = Measure(line, font, right, 0);
    // Runs lie end to end, so their right edges rise and partition_point finds the first run whose
    // right edge passes `left`.
    const auto first = std::partition_point(entry.runs.begin(), entry.runs.end(),
                                            [left](const Run& run) { return run.x + run.width <= left; });
    std::vector<Run> runs;
    for (auto it = first; it != entry.runs.end() && it->x < right; ++it) {
        const std::string_view bytes = line.substr(it->begin, it->end - it->begin);
        // The laid-out text is stored in the kept run, so later paints reuse it and the returned
        // copies share it.
        if (laidOut && !it->text && bytes.find(kEsc) == std::string_view::npos) {
            auto text = std::make_shared<QStaticText>(FromCp932(bytes));
            text->setTextFormat(Qt::PlainText);
            text->prepare(QTransform(), m_font);
            it->text = std::move(text);
        }
        runs.push_back(*it);
    }
    return runs;
}

int CLongLineRuns::PrefixWidth(std::string_view line, const QFont& font, std::size_t n)
{
    n = std::min(n, line.size());
    const Line& entry = Measure(line, font, 0, n);
    // Finds the run holding byte n: with runs [0,128) and [128,256) and n = 200, the result is the
    // second run's x plus the width of bytes 128 to 199.
    const auto run = std::partition_point(entry.runs.begin(), entry.runs.end(),
                                          [n](const Run& r) { return r.end <= n; });
    // When n is the line's length no run ends past it, and the width of all measured runs is
    // returned.
    if (run == entry.runs.end())
        return entry.runs.empty() ? 0 : entry.runs.back().x + entry.runs.back().width;
    return run->x + SegmentsWidth(QFontMetrics(m_font), line.substr(run->begin, n - run->begin));
}

}  // namespace tabrel
