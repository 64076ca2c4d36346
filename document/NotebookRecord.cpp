/*
 * Turns a pick into a notebook record. PickInText places the picked word and DescribePlan copies
 * what the look-up request asked for. Once the results are in the document, DescribeLookUp settles
 * the word (SettledWord), takes the first non-header result line as the meaning and, for text
 * picks, the surrounding sentence (FindSentence). CNotebookRecorder is the process-wide holder of
 * the opened store, the once-only error report, and the cached set of words to underline with a
 * generation counter that readers compare to drop their caches.
 */
#include "document/NotebookRecord.h"

#include <algorithm>
#include <array>

#include "document/TabrelDoc.h"
#include "platform/Profile.h"
#include "platform/UiServices.h"
#include "res/ErrorText.h"
#include "settings/ProfileKeys.h"
#include "text/Cp932Text.h"

namespace tabrel {

namespace {

std::string_view WithoutLineEnd(std::string_view line)
{
    // Strips every trailing CR and LF, not just one.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

bool IsBlank(std::string_view line)
{
    // An empty line counts as blank, since all_of over no characters is true; FindSentence stops a
    // paragraph there.
    return std::all_of(line.begin(), line.end(), [](char c) { return IsPickSpace(static_cast<unsigned char>(c)); });
}

bool IsAsciiLetterByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Words whose full stop does not end a sentence.
bool IsAbbreviation(std::string_view before)
{
    static constexpr std::array<std::string_view, 7> kAbbreviations = {"Mr", "Mrs", "Ms", "Dr", "St", "Messrs", "Jr"};
    for (std::string_view a : kAbbreviations) {
        // The abbreviation must be the tail of `before` and stand at its start or after a
        // non-letter. The match is case-sensitive: "Mr" and " Mr" match, "DMr" and "mr" do not.
        if (before.size() >= a.size() && before.substr(before.size() - a.size()) == a &&
            (before.size() == a.size() || !IsAsciiLetterByte(before[before.size() - a.size() - 1])))
            return true;
    }
    return false;
}


// Whether the character at `pos` (`width` bytes) ends a sentence in `text`;
// `end` receives the byte after the sentence's last character.
bool EndsSentence(std::string_view text, std::size_t pos, std::size_t width, std::size_t& end)
{
    // A full-width mark ends the sentence at once; no space is needed after it.
    if (width == 2) {
        const std::string_view c = text.substr(pos, 2);
        // 。 ！ ？ in code page 932.
        if (c == "\x81\x42" || c == "\x81\x49" || c == "\x81\x48") {
            end = pos + 2;
            return true;
        }
        return false;
    }
    const char c = text[pos];
    if (c != '.' && c != '!' && c != '?')
        return false;
    // Closing quotes and brackets belong to the sentence they end: in `"No." Then` the end falls
    // after the quote.
    std::size_t after = pos + 1;
    while (after < text.size() && (text[after] == '"' || text[after] == '\'' || text[after] == ')'))
        ++after;
    // The end of the text counts as a space here.
    if (after < text.size() && !IsPickSpace(static_cast<unsigned char>(text[after])))
        return false;  // "3.5", "e.g.x": no space after it
    // Only a full stop can be an abbreviation's; "Dr! " still ends a sentence.
    if (c == '.' && IsAbbreviation(text.substr(0, pos)))
        return false;
    end = after;
    return true;
}

}  // namespace

PickDescription PickInText(std::size_t lineIndex, std::string_view line, std::size_t index, std::string_view word)
{
    PickDescription pick;
    pick.written = word;
    if (word.empty())
        return pick;
    // The occurrence of the word that covers `index`, else the next one (a
    // separator at `index` picks the word after it).
    std::size_t start = line.rfind(word, index);
    // rfind finds the last occurrence starting at or before `index`. In "a cat cat" with index 5
    // (the space), rfind gives 2, but 2+3 <= 5 does not reach the index, so find gives 6. If there
    // is no occurrence, `spot` stays empty.
    if (start == std::string_view::npos || start + word.size() <= index)
        start = line.find(word, index);
    if (start != std::string_view::npos)
        pick.spot = TextSpot{lineIndex, start, word.size()};
    return pick;
}

void DescribePlan(PickDescription& pick, const LookUpRequest& request)
{
    pick.key = request.key;
    pick.phrase = request.phrase.value_or(std::string());
    pick.bases = request.bases;
    // A header line is "\x1b" WORD "\x1b → \x1b" TARGET "\x1b（…）": the target is
    // its second marked stretch.
    for (const LookUpStep& step : request.steps) {
        const std::string& h = step.header;
        std::size_t marks[4] = {};
        std::size_t found = 0;
        // Scanning stops at the fourth escape byte; a header with fewer than four is not recorded.
        for (std::size_t i = 0; i < h.size() && found < 4; ++i) {
            if (h[i] == '\x1b')
                marks[found++] = i;
        }
        if (found == 4)
            pick.headers.emplace_back(h, h.substr(marks[2] + 1, marks[3] - marks[2] - 1));
    }
    // When the pick gave no word, the key stands for it.
    if (pick.written.empty())
        pick.written = request.key;
}

SentenceAround FindSentence(const CExStringList& lines, const TextSpot& spot, std::size_t maxChars)
{
    // A line past the end gives an empty sentence.
    if (spot.line >= lines.GetCount())
        return {};
    // The paragraph's lines around the word, a few either side, joined by spaces.
    constexpr std::size_t kReach = 12;
    std::size_t first = spot.line;
    // The search stops at a blank line or kReach lines from the word, so at most 25 lines are
    // joined.
    while (first > 0 && spot.line - first < kReach && !IsBlank(WithoutLineEnd(lines.GetAt(first - 1))))
        --first;
    std::size_t last = spot.line;
    while (last + 1 < lines.GetCount() && last - spot.line < kReach && !IsBlank(WithoutLineEnd(lines.GetAt(last + 1))))
        ++last;
    std::string joined;
    std::size_t wordStart = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (i > first)
            joined += ' ';
        if (i == spot.line)
            wordStart = joined.size() + spot.start;
        joined += WithoutLineEnd(lines.GetAt(i));
    }
    // The clamp matters because spot.start was counted in the line before its line end was
    // stripped.
    wordStart = std::min(wordStart, joined.size());
    const std::size_t wordEnd = std::min(wordStart + spot.length, joined.size());

    // Character starts, from the front so a second byte is never a character.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < joined.size(); pos += CharBytesAt(joined, pos))
        starts.push_back(pos);
    // The closing sentinel lets starts[k+1] - pos give each character's width, the last one
    // included.
    starts.push_back(joined.size());

    std::size_t begin = 0;
    std::size_t end = joined.size();
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::size_t pos = starts[k];
        std::size_t after = 0;
        if (!EndsSentence(joined, pos, starts[k + 1] - pos, after))
            continue;
        if (after <= wordStart) {
            begin = after;
        } else if (pos >= wordEnd || after > wordEnd) {
            end = after;
            break;
        }
    }
    // The spaces are trimmed, but never into the word.
    while (begin < wordStart && IsPickSpace(static_cast<unsigned char>(joined[begin])))
        ++begin;
    while (end > wordEnd && IsPickSpace(static_cast<unsigned char>(joined[end - 1])))
        --end;

    // At most maxChars characters: cut the side farther from the word first.
    auto index = [&](std::size_t byte) {
        // Maps a byte offset to its character index by binary search in `starts`.
        return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin());
    };
    std::size_t b = index(begin), e = index(end);
    const std::size_t wb = index(wordStart), we = index(wordEnd);
    // The longer side loses a character each turn. With b 0, wb 10, we 12, e 14 and maxChars 5, b
    // climbs to 9. A word longer than maxChars is itself cut from its front.
    while (e - b > maxChars) {
        if (wb - b >= e - we && b < wb)
            ++b;
        else if (e > we)
            --e;
        else
            ++b;
    }
    SentenceAround out;
    out.text = joined.substr(starts[b], starts[e] - starts[b]);
    // Offset and length are clamped to the kept window, so a cut word reports only its visible
    // part.
    out.offset = std::max(wordStart, starts[b]) - starts[b];
    out.length = std::min(wordEnd, starts[e]) - std::min(std::max(wordStart, starts[b]), starts[e]);
    return out;
}

std::string SettledWord(const PickDescription& pick, const CExStringList& results, std::size_t firstLine)
{
    if (!pick.phrase.empty())
        return LowerCp932(pick.phrase);
    // A planned look-up settles on what it shows first: a header's target
    // ("took off → take off"), else the word's own entry.
    if (!pick.headers.empty()) {
        // Only the first result line is compared with the planned headers; if it matches none, the
        // key is the answer.
        if (firstLine < results.GetCount()) {
            const std::string_view line = WithoutLineEnd(results.GetAt(firstLine));
            for (const auto& [header, target] : pick.headers) {
                if (line == header)
                    return LowerCp932(target);
            }
        }
        return pick.key;
    }
    if (!pick.bases.empty()) {
        // Every result line from firstLine on is tried, and the first line that is any base form's
        // header decides.
        for (std::size_t i = firstLine; i < results.GetCount(); ++i) {
            const std::string_view line = WithoutLineEnd(results.GetAt(i));
            for (const LookUpBaseForm& base : pick.bases) {
                if (line == BaseFormHeader(pick.key, base.base))
                    return base.base;
            }
        }
    }
    return pick.key;
}

NotebookLookUp DescribeLookUp(const PickDescription& pick, const CTabrelDoc& doc)
{
    NotebookLookUp out;
    const CExStringList& results = doc.GetResultList();
    // firstLine is clamped so that a stale start line past the results yields no meaning rather
    // than an out-of-range read.
    const std::size_t firstLine = std::min(doc.GetLookUpFirstLine(), results.GetCount());
    out.word = SettledWord(pick, results, firstLine);
    out.written = pick.written;
    // The first entry line: the first result line that is not a base form's header.
    for (std::size_t i = firstLine; i < results.GetCount() && out.meaning.empty(); ++i) {
        const std::string_view line = WithoutLineEnd(results.GetAt(i));
        bool header = false;
        for (const LookUpBaseForm& base : pick.bases)
            header = header || line == BaseFormHeader(pick.key, base.base);
        for (const auto& planned : pick.headers)
            header = header || line == planned.first;
        if (!header)
            out.meaning = line;
    }
    out.origin = pick.origin;
    if (pick.spot && pick.origin == LookUpOrigin::Text) {
        const SentenceAround sentence = FindSentence(doc.GetTextList(), *pick.spot);
        out.sentence = sentence.text;
        out.offset = sentence.offset;
        out.length = sentence.length;
        out.line = static_cast<int>(pick.spot->line);
    }
    out.textPath = doc.GetTextPath();
    out.textTitle = doc.GetTitle();
    // A pick in the dictionary pane records no text path or title.
    if (pick.origin == LookUpOrigin::Dictionary) {
        out.textPath.clear();
        out.textTitle.clear();
    }
    return out;
}

CNotebookRecorder& CNotebookRecorder::Instance()
{
    // A function-local static, built on the first call.
    static CNotebookRecorder recorder;
    return recorder;
}

void CNotebookRecorder::Reset()
{
    m_store.Close();
    m_path.clear();
    m_failed = false;
    m_reported = false;
    // Changed() invalidates the cached marks and bumps the generation, so underlines are
    // recomputed against the reopened store.
    Changed();
}

CNotebookStore* CNotebookRecorder::Store(IUiServices* ui)
{
    const std::string path = CNotebookStore::DefaultPath();
    // The store is opened only when the default path changes. Reset clears m_reported, so a new
    // path's failure is reported again.
    if (path != m_path) {
        Reset();
        m_path = path;
        m_openError = m_store.Open(path);
        m_failed = static_cast<bool>(m_openError);
    }
    // Said once, the first time a caller can show it (a paint cannot).
    if (m_failed && ui && !m_reported) {
        m_reported = true;
        ui->ShowStatus(res::ErrorText(m_openError));
    }
    return m_failed ? nullptr : &m_store;
}

void CNotebookRecorder::Record(const NotebookLookUp& lookUp, IUiServices& ui)
{
    if (GetProfileInt(profile::kOption, profile::kNotebook, profile::kDefaultNotebook) == 0)
        return;
    CNotebookStore* store = Store(&ui);
    if (!store)
        return;
    // A write failure shares m_reported with the open error, so only the first problem is shown.
    if (const Error error = store->Record(lookUp)) {
        if (!m_reported) {
            m_reported = true;
            ui.ShowStatus(res::ErrorText(error));
        }
        return;
    }
    // Valid cached marks are extended in place; otherwise the next WordsToMark reloads them. The
    // generation bump makes CMarkedWords drop its verdicts either way.
    if (m_marksValid)
        m_marks.insert(LowerCp932(lookUp.word));
    ++m_generation;
}

const std::unordered_set<std::string>& CNotebookRecorder::WordsToMark()
{
    if (!m_marksValid) {
        m_marks.clear();
        // An unusable store leaves the set empty but marked valid, so it is not retried until
        // Changed().
        if (CNotebookStore* store = Store())
            m_marks = store->WordsToMark();
        m_marksValid = true;
    }
    return m_marks;
}

void RecordPick(const PickDescription& pick, const CTabrelDoc& doc)
{
    CNotebookRecorder::Instance().Record(DescribeLookUp(pick, doc), doc.GetUi());
}

}  // namespace tabrel
