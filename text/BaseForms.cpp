#include "text/BaseForms.h"

#include <algorithm>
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

CIrregularForms CIrregularForms::Parse(std::string_view text)
{
    CIrregularForms table;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::vector<std::string> words;
        while (!line.empty()) {
            const std::size_t start = line.find_first_not_of(" \t\r");
            if (start == std::string_view::npos)
                break;
            line.remove_prefix(start);
            const std::size_t stop = std::min(line.find_first_of(" \t\r"), line.size());
            words.emplace_back(line.substr(0, stop));
            line.remove_prefix(stop);
        }
        if (words.size() < 2 || words[0].starts_with("#"))
            continue;
        std::vector<std::string>& bases = table.m_bases[words[0]];
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i] != words[0] && std::find(bases.begin(), bases.end(), words[i]) == bases.end())
                bases.push_back(words[i]);
        }
        if (bases.empty())
            table.m_bases.erase(words[0]);
    }
    return table;
}

const CIrregularForms& CIrregularForms::Cached(const std::string& path)
{
    struct Entry {
        std::string path;
        struct timespec mtime {};
        off_t size = -1;
        CIrregularForms table;
    };
    static std::mutex mutex;
    static Entry cache;
    const std::lock_guard lock(mutex);
    struct stat st {};
    const bool readable = ::stat(path.c_str(), &st) == 0;
    if (!readable) {
        cache = Entry{path, {}, -1, {}};
        return cache.table;
    }
    if (cache.path != path || cache.size != st.st_size || cache.mtime.tv_sec != st.st_mtim.tv_sec ||
        cache.mtime.tv_nsec != st.st_mtim.tv_nsec) {
        const auto content = ReadWholeFile(path);
        cache = Entry{path, st.st_mtim, st.st_size, content ? Parse(*content) : CIrregularForms{}};
    }
    return cache.table;
}

const std::vector<std::string>* CIrregularForms::Find(std::string_view form) const
{
    const auto it = m_bases.find(std::string(form));
    return it == m_bases.end() ? nullptr : &it->second;
}

std::vector<std::string> BaseFormCandidates(std::string_view word, const CIrregularForms& irregular)
{
    std::vector<std::string> out;
    if (const auto* bases = irregular.Find(word)) {
        for (const std::string& b : *bases) {
            if (b != word && std::find(out.begin(), out.end(), b) == out.end())
                out.push_back(b);
        }
        return out;
    }
    if (word.size() < kMinRuleBase + 1 || !std::all_of(word.begin(), word.end(), IsLowerLetter))
        return out;
    AddPluralRules(out, word);
    AddStemRules(out, word, "ed");
    AddStemRules(out, word, "ing");
    AddStemRules(out, word, "er");
    AddStemRules(out, word, "est");
    return out;
}

}  // namespace tabrel
