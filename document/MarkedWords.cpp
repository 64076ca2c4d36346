/*
 * Finds the byte spans of the words in a line that the notebook holds, for underlining. Find walks
 * the line in whole characters and passes each run of letters, lower-cased, to IsMarked. IsMarked
 * stores each verdict in m_known, and Find drops those verdicts whenever the generation or the
 * base-forms switch changes.
 */
#include "document/MarkedWords.h"

#include "platform/Profile.h"
#include "text/BaseForms.h"
#include "text/Cp932Text.h"

namespace tabrel {

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// The cached verdict comes first. Failing that, the word itself is checked, then its suffix-rule
// and irregular-form bases, then the lemma table's bases. The answer is stored whether it is true
// or false, so a repeated word costs one look-up.
bool CMarkedWords::IsMarked(const std::string& lower, const std::unordered_set<std::string>& marks, bool baseForms)
{
    const auto found = m_known.find(lower);
    if (found != m_known.end())
        return found->second;
    bool marked = marks.contains(lower);
    if (!marked && baseForms) {
        const CIrregularForms& irregular =
            CIrregularForms::Cached(GetApplicationDataPath() + std::string(kIrregularFormsName));
        const auto anyMarked = [&](const std::vector<std::string>& bases) {
            for (const std::string& base : bases) {
                if (marks.contains(base))
                    return true;
            }
            return false;
        };
        // The suffix rules, then those of each part of speech the lemma table
        // accepts ("universally": "universal", "women": "woman"), as a pick
        // finds the word it records.
        marked = anyMarked(BaseFormCandidates(lower, irregular)) ||
                 anyMarked(LemmaBaseForms(
                     lower, CIrregularForms::Cached(GetApplicationDataPath() + std::string(kLemmasName))));
    }
    m_known.emplace(lower, marked);
    return marked;
}

std::vector<std::pair<std::size_t, std::size_t>> CMarkedWords::Find(std::string_view line,
                                                                    const std::unordered_set<std::string>& marks,
                                                                    std::uint64_t generation, bool baseForms)
{
    // Either change can flip a verdict: a new generation may hold new words, and a word marked
    // through its base form may be unmarked with base forms off.
    if (generation != m_generation || baseForms != m_baseForms) {
        m_known.clear();
        m_generation = generation;
        m_baseForms = baseForms;
    }
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // With no words to mark, the line is not scanned and the cache is not consulted.
    if (marks.empty())
        return spans;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // The whole character is skipped, so the second byte of a double-byte character never
        // starts a word. In code page 932 that second byte can fall in the A-Z or a-z range.
        if (!IsLetter(line[pos])) {
            pos += CharBytesAt(line, pos);
            continue;
        }
        // A run of letters, an apostrophe between letters included ("don't").
        const std::size_t start = pos;
        // An apostrophe joins the run only when a letter follows it. "don't" is one span, while
        // "dogs'" ends before the apostrophe.
        while (pos < line.size() &&
               (IsLetter(line[pos]) || (line[pos] == '\'' && pos + 1 < line.size() && IsLetter(line[pos + 1]) &&
                                        pos > start)))
            ++pos;
        if (IsMarked(LowerCp932(line.substr(start, pos - start)), marks, baseForms))
            spans.emplace_back(start, pos);
    }
    return spans;
}

}  // namespace tabrel
