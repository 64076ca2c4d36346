#include "text/BaseForms.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <cerrno>
#include <mutex>

#include <sys/stat.h>

#include "platform/RegularFile.h"

namespace tabrel {
namespace {

bool IsLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsVowel(char c)
{
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// Consonants that English doubles before -ed, -ing, -er, -est ("stopped",
// "running", "bigger"). A word ending in a double l, s, z or f usually has it
// in its base form too ("called", "passed").
bool IsDoubledConsonant(char c)
{
    return std::string_view("bdgkmnprt").find(c) != std::string_view::npos;
}

// The shortest base a rule may give: shorter guesses ("us" from "used")
// are more often other words than bases.
constexpr std::size_t kMinRuleBase = 3;

void AddCandidate(std::vector<std::string>& out, std::string_view word, std::string candidate)
{
    if (candidate.size() < kMinRuleBase || candidate == word)
        return;
    if (std::find(out.begin(), out.end(), candidate) == out.end())
        out.push_back(std::move(candidate));
}

// Bases of `word` that ends in `suffix` (-ed, -ing, -er, -est): the stem, the
// stem with "e", and the stem without a doubled final consonant.
void AddStemRules(std::vector<std::string>& out, std::string_view word, std::string_view suffix)
{
    if (!word.ends_with(suffix))
        return;
    const std::string stem(word.substr(0, word.size() - suffix.size()));
    if (stem.empty())
        return;
    if (stem.back() == 'i')
        AddCandidate(out, word, stem.substr(0, stem.size() - 1) + "y");  // tried, happier, happiest
    if (suffix == "ing" && stem.ends_with("y"))
        AddCandidate(out, word, stem.substr(0, stem.size() - 1) + "ie");  // lying, dying
    AddCandidate(out, word, stem + "e");  // taking, decided, larger
    AddCandidate(out, word, stem);        // jumped, singing, faster
    const std::size_t n = stem.size();
    // A consonant doubled after a single vowel: stopped, running, bigger.
    if (n >= 4 && stem[n - 1] == stem[n - 2] && IsDoubledConsonant(stem[n - 1]) && IsVowel(stem[n - 3]) &&
        !IsVowel(stem[n - 4]))
        AddCandidate(out, word, stem.substr(0, n - 1));
}

void AddPluralRules(std::vector<std::string>& out, std::string_view word)
{
    if (!word.ends_with("s") || word.ends_with("ss") || word.ends_with("us") || word.ends_with("is"))
        return;
    const std::string_view stem = word.substr(0, word.size() - 1);
    if (word.ends_with("ies"))
        AddCandidate(out, word, std::string(word.substr(0, word.size() - 3)) + "y");  // flies
    if (word.ends_with("es")) {
        const std::string_view bare = word.substr(0, word.size() - 2);  // boxes, goes, wishes
        if (bare.ends_with("s") || bare.ends_with("x") || bare.ends_with("z") || bare.ends_with("ch") ||
            bare.ends_with("sh") || bare.ends_with("o"))
            AddCandidate(out, word, std::string(bare));
    }
    AddCandidate(out, word, std::string(stem));  // rules, jumps
}

}  // namespace

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The first word of the line that starts at `at`, and the rest of it.
std::string_view FirstWord(std::string_view text, std::size_t at, std::string_view* rest = nullptr)
{
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::size_t i = at;
    while (i < end && IsBlank(text[i]))
        ++i;
    const std::size_t start = i;
    while (i < end && !IsBlank(text[i]))
        ++i;
    if (rest)
        *rest = text.substr(i, end - i);
    return text.substr(start, i - start);
}

std::size_t NextLine(std::string_view text, std::size_t at)
{
    const std::size_t nl = text.find('\n', at);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}

void AddBases(std::string_view rest, std::string_view form, std::vector<std::string>& bases)
{
    while (!rest.empty()) {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        std::size_t stop = 0;
        while (stop < rest.size() && !IsBlank(rest[stop]))
            ++stop;
        const std::string_view base = rest.substr(0, stop);
        if (!base.empty() && base != form && std::find(bases.begin(), bases.end(), base) == bases.end())
            bases.emplace_back(base);
        rest.remove_prefix(stop);
    }
}
}  // namespace

CIrregularForms CIrregularForms::Parse(std::string text)
{
    CIrregularForms table;
    table.m_text = std::move(text);
    const std::string_view all(table.m_text);
    if (all.starts_with(kSortedMark)) {
        // Marked sorted: believed only when it is, else indexed as any other.
        bool sorted = true;
        std::string_view previous;
        for (std::size_t pos = 0; sorted && pos < all.size(); pos = NextLine(all, pos)) {
            const std::string_view form = FirstWord(all, pos);
            sorted = !(form < previous);
            previous = form;
        }
        if (sorted) {
            table.m_presorted = true;
            return table;
        }
    }
    // A table written by hand: its lines with a form and bases, sorted once.
    for (std::size_t pos = 0; pos < all.size(); pos = NextLine(all, pos)) {
        std::string_view rest;
        const std::string_view form = FirstWord(all, pos, &rest);
        if (!form.empty() && form.front() != '#' && !FirstWord(rest, 0).empty())
            table.m_lineStarts.push_back(pos);
    }
    std::stable_sort(table.m_lineStarts.begin(), table.m_lineStarts.end(),
                     [&](std::size_t x, std::size_t y) { return FirstWord(all, x) < FirstWord(all, y); });
    return table;
}

const CIrregularForms& CIrregularForms::Cached(const std::string& path, bool* refused)
{
    struct Entry {
        std::string path;
        struct timespec mtime {};
        struct timespec ctime {};
        off_t size = -1;
        CIrregularForms table;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> caches;  // the irregular forms and the lemmas side by side
    const std::lock_guard lock(mutex);
    Entry& cache = caches[path];
    if (refused)
        *refused = false;
    struct stat st {};
    const bool readable = ::stat(path.c_str(), &st) == 0;
    if (!readable) {
        cache = Entry{path, {}, {}, -1, {}};
        return cache.table;
    }
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    if (cache.path != path || cache.size != st.st_size || !same(cache.mtime, st.st_mtim) ||
        !same(cache.ctime, st.st_ctim)) {
        // Read once per change of the file; one too large is not read at all.
        cache = Entry{path, st.st_mtim, st.st_ctim, st.st_size, {}};
        std::string content;
        const int error = static_cast<std::uint64_t>(st.st_size) > kMaxBytes ? EFBIG
                                                                             : ReadWholeFile(path, content, kMaxBytes);
        if (error == 0)
            cache.table = Parse(std::move(content));
        else if (error == EFBIG && refused)
            *refused = true;
    }
    return cache.table;
}

std::vector<std::string> CIrregularForms::Find(std::string_view form) const
{
    std::vector<std::string> bases;
    if (form.empty() || form.front() == '#')  // comment lines have no forms
        return bases;
    const std::string_view text(m_text);
    std::string_view rest;
    if (m_presorted) {
        // Binary search over line starts for the first line whose form is
        // not less than `form`; `lo` is always a line start.
        std::size_t lo = 0;
        std::size_t hi = text.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const std::size_t nl = mid == 0 ? std::string_view::npos : text.rfind('\n', mid - 1);
            const std::size_t line = nl == std::string_view::npos || nl + 1 < lo ? lo : nl + 1;
            if (FirstWord(text, line) < form)
                lo = NextLine(text, line);
            else
                hi = line;
        }
        for (std::size_t at = lo; at < text.size() && FirstWord(text, at, &rest) == form; at = NextLine(text, at))
            AddBases(rest, form, bases);
        return bases;
    }
    auto it = std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(), form,
                               [&](std::size_t line, std::string_view f) { return FirstWord(text, line) < f; });
    for (; it != m_lineStarts.end() && FirstWord(text, *it, &rest) == form; ++it)
        AddBases(rest, form, bases);
    return bases;
}

std::vector<std::string> BaseFormCandidates(std::string_view word, const CIrregularForms& irregular)
{
    std::vector<std::string> out = irregular.Find(word);
    if (!out.empty())
        return out;
    if (word.size() < kMinRuleBase + 1 || !std::all_of(word.begin(), word.end(), IsLowerLetter))
        return out;
    AddPluralRules(out, word);
    AddStemRules(out, word, "ed");
    AddStemRules(out, word, "ing");
    AddStemRules(out, word, "er");
    AddStemRules(out, word, "est");
    return out;
}

unsigned LemmaParts(const CIrregularForms& lemmas, std::string_view word)
{
    unsigned parts = 0;
    for (const std::string& letters : lemmas.Find(word)) {
        for (char c : letters) {
            switch (c) {
            case 'n': parts |= kLemmaNoun; break;
            case 'v': parts |= kLemmaVerb; break;
            case 'a': parts |= kLemmaAdjective; break;
            case 'r': parts |= kLemmaAdverb; break;
            default: break;
            }
        }
    }
    return parts;
}

namespace {
// Suffix, its replacement, and the parts of speech the rule serves.
struct Rule {
    std::string_view suffix;
    std::string_view ending;
    unsigned part;
};
constexpr Rule kRules[] = {
    {"ies", "y", kLemmaNoun | kLemmaVerb},
    {"ses", "s", kLemmaNoun},
    {"xes", "x", kLemmaNoun},
    {"zes", "z", kLemmaNoun},
    {"ches", "ch", kLemmaNoun},
    {"shes", "sh", kLemmaNoun},
    {"men", "man", kLemmaNoun},
    {"es", "e", kLemmaVerb},
    {"es", "", kLemmaVerb},
    {"s", "", kLemmaNoun | kLemmaVerb},
    {"ed", "e", kLemmaVerb},
    {"ed", "", kLemmaVerb},
    {"ing", "e", kLemmaVerb},
    {"ing", "", kLemmaVerb},
    {"er", "", kLemmaAdjective},
    {"er", "e", kLemmaAdjective},
    {"est", "", kLemmaAdjective},
    {"est", "e", kLemmaAdjective},
    {"ily", "y", kLemmaAdjective},  // happily
    {"ly", "", kLemmaAdjective},    // anxiously
    {"ly", "le", kLemmaAdjective},  // gently
};
}  // namespace

bool HasBaseFormSuffix(std::string_view word)
{
    return std::any_of(std::begin(kRules), std::end(kRules),
                       [&](const Rule& rule) { return word.size() > rule.suffix.size() && word.ends_with(rule.suffix); });
}

std::vector<std::string> LemmaBaseForms(std::string_view word, const CIrregularForms& lemmas)
{
    std::vector<std::string> out;
    if (word.size() < 3 || !std::all_of(word.begin(), word.end(), IsLowerLetter))
        return out;
    const auto accept = [&](std::string base, unsigned part) {
        if (base.size() >= 2 && base != word && std::find(out.begin(), out.end(), base) == out.end() &&
            (LemmaParts(lemmas, base) & part) != 0)
            out.push_back(std::move(base));
    };
    for (const Rule& rule : kRules) {
        if (word.size() <= rule.suffix.size() || !word.ends_with(rule.suffix))
            continue;
        if (rule.suffix == "s" && (word.ends_with("ss") || word.ends_with("us")))
            continue;  // glass, status: no plural
        const std::string stem(word.substr(0, word.size() - rule.suffix.size()));
        accept(stem + std::string(rule.ending), rule.part);
        // A consonant doubled before -ed, -ing, -er, -est: stopped, bigger.
        const std::size_t n = stem.size();
        if (rule.ending.empty() && (rule.suffix == "ed" || rule.suffix == "ing" || rule.suffix == "er" ||
                                    rule.suffix == "est") &&
            n >= 3 && stem[n - 1] == stem[n - 2] && !IsVowel(stem[n - 1]))
            accept(stem.substr(0, n - 1), rule.part);
    }
    return out;
}

}  // namespace tabrel
