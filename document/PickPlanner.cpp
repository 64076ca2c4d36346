#include "document/PickPlanner.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "document/DictionaryLineReader.h"
#include "document/PickWords.h"
#include "document/PostingLookAhead.h"
#include "index/IndexFiles.h"
#include "index/IndexFormat.h"
#include "index/KeyCache.h"
#include "index/StringTreeIndex.h"
#include "platform/Cp932.h"
#include "platform/Error.h"
#include "platform/Profile.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "text/BaseForms.h"
#include "text/Cp932Text.h"

#include <sys/stat.h>

namespace tabrel {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kHeadwordBytes = 300;     // of a line, enough to hold its headword
constexpr std::size_t kMaxPhraseLines = 4000;   // headword lines read for one word's phrases
constexpr std::size_t kMaxPhrasesShown = 2;

// "%1 → %2（…）" of string `id` in code page 932, both words highlighted.
std::string HeaderLine(int id, const std::string& first, const std::string& second)
{
    const std::string pattern = Utf8ToCp932(res::LoadString(id));
    std::string line;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            line += kEsc;
            line += pattern[i + 1] == '1' ? first : second;
            line += kEsc;
            ++i;
        } else {
            line += pattern[i];
        }
    }
    return line;
}

// What the index holds for a key.
struct KeyPostings {
    bool headword = false;  // a posting of the key as a one-word headword
    bool shown = false;     // any posting a look-up shows
    bool absent = false;    // the index file was read and holds no entry of the key
};

// Phrase headwords (lower-cased) and the lines that have them.
using PhraseLines = std::map<std::string, std::vector<std::pair<std::int16_t, std::int32_t>>>;

// What the planner needs of the index: its files, and what it found so far.
class Planner {
public:
    Planner(std::string dir, std::string generation, const CFileIdTable& fileIds)
        : m_irregular(CIrregularForms::Cached(GetApplicationDataPath() + kIrregularFormsName)), m_dir(std::move(dir)),
          m_generation(std::move(generation)), m_fileIds(fileIds)
    {
    }

    // The lemma table, read at the first word a suffix rule applies to (a
    // tool started for one word that has none never reads it). Without the
    // table the rules guess as they always did.
    const CIrregularForms& Lemmas()
    {
        if (!m_lemmas)
            m_lemmas = &CIrregularForms::Cached(GetApplicationDataPath() + kLemmasName);
        return *m_lemmas;
    }
    bool HaveLemmas() { return !Lemmas().IsEmpty(); }

    std::optional<std::string> IndexPath(const std::string& key) const
    {
        return GetIndexFilePath(m_dir, key, m_generation);
    }

    KeyPostings Postings(const std::string& key)
    {
        KeyPostings found;
        const auto path = IndexPath(key);
        if (!path)
            return found;
        try {
            IndexOpenResult index = OpenIndexFile(*path);
            if (index.status != IndexOpenStatus::Ok)
                return found;
            if (!FindHeadwordCached(m_tree, key.c_str(), *index.stream)) {
                found.absent = true;
                return found;
            }
            CPostingLookAhead postings(*index.stream);
            while (const auto p = postings.Next()) {
                if (p->fileId < 0)
                    break;
                found.headword = found.headword || p->type == kHeadwordPostingType;
                found.shown = found.shown || p->type != kHiddenPostingType;
                if (found.headword)
                    break;  // headword postings come first in a file: nothing more to learn
            }
        } catch (const CCoreError&) {
        }
        return found;
    }

    // Base forms of `key`: the irregular table's, else the rules' (checked by
    // part of speech when the lemma table is there).
    std::vector<std::string> RuleBases(const std::string& key)
    {
        if (!HasBaseFormSuffix(key))
            return {};
        if (HaveLemmas())
            return LemmaBaseForms(key, Lemmas());
        return BaseFormCandidates(key, CIrregularForms{});
    }
    std::vector<std::string> Irregular(const std::string& key) const { return m_irregular.Find(key); }

    // Verb forms of a phrase's first word: its irregular bases and those of
    // the rules.
    std::vector<std::string> PhraseHeads(const std::string& word)
    {
        std::vector<std::string> out = Irregular(word);
        if (out.empty()) {
            for (std::string& b : RuleBases(word)) {
                if (std::find(out.begin(), out.end(), b) == out.end())
                    out.push_back(std::move(b));
            }
        }
        return out;
    }

    // Headwords of several words that hold `word`, lower-cased, each with the
    // lines that have it: read from the headword postings of `word` in each
    // file, up to the first line of a file whose headword does not hold the
    // word (the index puts a file's headword postings before the others).
    const PhraseLines& Phrases(const std::string& word)
    {
        auto [it, added] = m_phrases.try_emplace(word);
        if (!added)
            return it->second;
        auto& out = it->second;
        const auto path = IndexPath(word);
        if (!path)
            return out;
        // Common words ("the", "be") head thousands of phrases: what was read
        // for them stays until their index file changes.
        struct stat st {};
        const std::string cacheKey = ::stat(path->c_str(), &st) == 0
                                         ? *path + '\n' + std::to_string(st.st_size) + '\n' +
                                               std::to_string(st.st_mtim.tv_sec) + '.' +
                                               std::to_string(st.st_mtim.tv_nsec) + '\n' + word
                                         : std::string();
        static std::mutex cacheMutex;
        static std::map<std::string, PhraseLines> cache;
        constexpr std::size_t kCachedWords = 256;
        if (!cacheKey.empty()) {
            const std::lock_guard lock(cacheMutex);
            if (const auto hit = cache.find(cacheKey); hit != cache.end()) {
                out = hit->second;
                return out;
            }
        }
        ReadPhrases(word, *path, out);
        if (!cacheKey.empty()) {
            const std::lock_guard lock(cacheMutex);
            if (cache.size() >= kCachedWords)
                cache.clear();
            cache.emplace(cacheKey, out);
        }
        return out;
    }

    const CIrregularForms& m_irregular;
    const CIrregularForms* m_lemmas = nullptr;

private:
    void ReadPhrases(const std::string& word, const std::string& indexPath, PhraseLines& out)
    {
        try {
            IndexOpenResult index = OpenIndexFile(indexPath);
            if (index.status != IndexOpenStatus::Ok || !FindHeadwordCached(m_tree, word.c_str(), *index.stream))
                return;
            CPostingLookAhead postings(*index.stream);
            CDictionaryLineReader reader;
            std::int16_t fileId = -1;
            bool fileDone = false;
            std::size_t read = 0;
            std::string line;
            while (const auto p = postings.Next()) {
                if (p->fileId < 0 || read >= kMaxPhraseLines)
                    break;
                if (p->fileId != fileId) {
                    fileId = p->fileId;
                    reader.Close();
                    const std::string name = m_fileIds.GetFileName(fileId);
                    fileDone = name.empty() || !reader.Open(name);
                }
                if (fileDone || p->type == kHiddenPostingType)
                    continue;
                ++read;
                if (!reader.ReadLineAt(static_cast<std::uint64_t>(p->offset), line, kHeadwordBytes) ||
                    line.empty() || line[0] != kEsc) {
                    fileDone = true;
                    continue;
                }
                const std::size_t close = line.find(kEsc, 1);
                if (close == std::string::npos) {
                    fileDone = true;
                    continue;
                }
                const std::string headword = PhraseText(line.substr(1, close - 1));
                if (headword == word)
                    continue;  // the word's own entry
                if (!HoldsWord(headword, word)) {
                    fileDone = true;
                    continue;
                }
                if (headword.find(' ') != std::string::npos)
                    out[headword].emplace_back(p->fileId, p->offset);
            }
        } catch (const CCoreError&) {
        }
    }

    // A headword as a phrase key: lower-cased, straight apostrophes, words
    // separated by one blank.
    static std::string PhraseText(const std::string& headword)
    {
        const std::string key = PickKey(headword);
        std::string out;
        for (char c : key) {
            if (c == ' ' || c == '\t') {
                if (!out.empty() && out.back() != ' ')
                    out += ' ';
            } else {
                out += c;
            }
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    }
    static bool HoldsWord(const std::string& phrase, const std::string& word)
    {
        for (std::size_t at = phrase.find(word); at != std::string::npos; at = phrase.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            const bool startOk = at == 0 || !IsAsciiWordByte(phrase[at - 1]);
            const bool endOk = end == phrase.size() || !IsAsciiWordByte(phrase[end]);
            if (startOk && endOk)
                return true;
        }
        return false;
    }
    static bool IsAsciiWordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\''; }

    std::string m_dir;
    std::string m_generation;
    const CFileIdTable& m_fileIds;
    CStringTreeIndex m_tree;
    std::map<std::string, PhraseLines> m_phrases;
};

LookUpStep KeyStep(Planner& planner, const std::string& key, LookUpStep::Lines lines, std::string header = {})
{
    LookUpStep step;
    step.key = key;
    step.indexPath = planner.IndexPath(key).value_or(std::string());
    step.lines = lines;
    step.header = std::move(header);
    return step;
}

// The steps of one picked word (lower-cased, straight apostrophes).
void AddWordSteps(Planner& planner, const std::string& key, std::vector<LookUpStep>& steps)
{
    const KeyPostings own = planner.Postings(key);
    LookUpStep ownStep = KeyStep(planner, key, LookUpStep::Lines::All);
    ownStep.reports = true;
    ownStep.knownAbsent = own.absent;  // the engine need not search the index file again
    const auto headwordsOrAll = [](const KeyPostings& p) {
        return p.headword ? LookUpStep::Lines::Headwords : LookUpStep::Lines::All;
    };

    if (key.find('\'') != std::string::npos) {
        if (own.headword)
            steps.push_back(ownStep);  // "don't", "o'clock"
        if (const std::string owner = PossessiveOwner(key); !owner.empty()) {
            AddWordSteps(planner, owner, steps);  // "alice's": "alice"
            if (!own.headword && own.shown) {
                ownStep.reports = false;
                steps.push_back(ownStep);
            }
            return;
        }
        for (const Contraction& c : ExpandContraction(key)) {
            const KeyPostings p = planner.Postings(c.word);
            if (p.shown)
                steps.push_back(KeyStep(planner, c.word, headwordsOrAll(p),
                                        HeaderLine(res::IDS_CONTRACTION_LINE, key, c.expansion)));
        }
        if (!own.headword)
            steps.push_back(ownStep);
        return;
    }

    // An irregular form: its bases first ("went": "go"), as a base form's entry.
    if (const std::vector<std::string> irregular = planner.Irregular(key); !irregular.empty()) {
        for (const std::string& base : irregular)
            steps.push_back(KeyStep(planner, base, LookUpStep::Lines::Headwords,
                                    HeaderLine(res::IDS_BASE_FORM_LINE, key, base)));
        steps.push_back(ownStep);
        return;
    }

    std::vector<LookUpStep> bases;
    for (const std::string& base : planner.RuleBases(key)) {
        LookUpStep::Lines lines = LookUpStep::Lines::Headwords;
        if (planner.HaveLemmas()) {
            // Accepted by its part of speech: shown with whatever the index has.
            const KeyPostings p = planner.Postings(base);
            if (!p.shown)
                continue;
            lines = headwordsOrAll(p);
        }
        bases.push_back(KeyStep(planner, base, lines, HeaderLine(res::IDS_BASE_FORM_LINE, key, base)));
    }
    if (own.headword) {
        steps.push_back(ownStep);  // "thing", "butter": their own entry first
        steps.insert(steps.end(), bases.begin(), bases.end());
    } else {
        steps.insert(steps.end(), bases.begin(), bases.end());
        steps.push_back(ownStep);
    }
}

}  // namespace

bool BaseFormsWanted(BaseForms baseForms)
{
    if (baseForms == BaseForms::FromProfile)
        return GetProfileInt(profile::kOption, profile::kBaseForms, profile::kDefaultBaseForms) != 0;
    return baseForms == BaseForms::On;
}

LookUpPlan PlanWordPick(std::string_view word, std::string_view dir, BaseForms baseForms)
{
    LookUpPlan plan = PlanTextPick([word](std::size_t) { return word; }, 1, 0, 0, dir, baseForms);
    plan.marked = false;
    plan.markLine = plan.markStart = plan.markEndLine = plan.markEnd = 0;
    return plan;
}

LookUpPlan PlanTextPick(const std::function<std::string_view(std::size_t)>& lineAt, std::size_t lineCount,
                        std::size_t line, std::size_t column, std::string_view dir, BaseForms baseForms)
{
    if (line >= lineCount)
        return {};
    const std::string_view text = lineAt(line);
    const bool on = BaseFormsWanted(baseForms);
    const ByteSpan span = PickWordSpan(text, column, on);
    if (span.empty())
        return {};
    const std::string word(text.substr(span.start, span.end - span.start));
    const auto markWord = [&](LookUpPlan& plan) {
        plan.marked = true;
        plan.markLine = plan.markEndLine = line;
        plan.markStart = span.start;
        plan.markEnd = span.end;
        plan.picked = word;
    };
    if (!on) {
        LookUpPlan plan = PlanAutoLookUp(word, dir, BaseForms::Off);
        markWord(plan);
        return plan;
    }
    const std::string key = PickKey(word);
    LookUpPlan plan = PlanAutoLookUp(key, dir, BaseForms::Off);
    markWord(plan);
    if (!plan.request)
        return plan;
    LookUpRequest& request = *plan.request;
    // The build the request was planned in: its description is read once.
    Planner planner(std::string(dir), request.generation, request.fileIds);

    // Phrases around the click.
    std::size_t clicked = 0;
    const std::vector<TextWord> around = WordsAround(lineAt, lineCount, line, span, 3, 5, &clicked);
    std::vector<std::string> keys;
    for (const TextWord& w : around)
        keys.push_back(w.key);
    std::vector<std::string> shown;
    bool markedPhrase = false;
    if (keys.size() >= 2) {
        const std::vector<PhraseKey> phrases =
            PhraseKeys(keys, clicked, [&](const std::string& w) { return planner.PhraseHeads(w); });
        for (const PhraseKey& phrase : phrases) {
            if (shown.size() >= kMaxPhrasesShown)
                break;
            if (std::find(shown.begin(), shown.end(), phrase.key) != shown.end())
                continue;
            const std::string head = phrase.key.substr(0, phrase.key.find(' '));
            const auto& found = planner.Phrases(head);
            const auto it = found.find(phrase.key);
            if (it == found.end())
                continue;
            std::string written;
            for (std::size_t k = phrase.first; k <= phrase.last; ++k)
                written += (k == phrase.first ? "" : " ") + around[k].key;
            LookUpStep step;
            step.key = phrase.key;
            step.lines = LookUpStep::Lines::Listed;
            step.listed = it->second;
            step.header = HeaderLine(res::IDS_PHRASE_LINE, written, phrase.key);
            request.steps.push_back(std::move(step));
            shown.push_back(phrase.key);
            if (!markedPhrase) {
                markedPhrase = true;
                plan.markLine = around[phrase.first].line;
                plan.markStart = around[phrase.first].span.start;
                plan.markEndLine = around[phrase.last].line;
                plan.markEnd = around[phrase.last].span.end;
            }
        }
    }
    AddWordSteps(planner, key, request.steps);
    return plan;
}

void PlanManualPhraseSteps(LookUpRequest& request, std::string_view dir)
{
    if (!request.phrase)
        return;
    Planner planner(std::string(dir), request.generation, request.fileIds);
    LookUpStep exact;
    exact.key = request.key;
    exact.indexPath = request.indexPath;
    exact.phrase = request.phrase;
    exact.reports = true;
    std::vector<LookUpStep> steps{exact};
    for (const LookUpPhraseRetry& retry : request.retries) {
        LookUpStep step;
        step.key = retry.key;
        step.indexPath = retry.indexPath;
        step.phrase = retry.phrase;
        // A headword in base form is shown even when the phrase as typed
        // found lines ("got up" in a gloss does not hide "get up").
        const auto& found = planner.Phrases(retry.key);
        step.whenEmpty = found.find(retry.phrase) == found.end();
        steps.push_back(std::move(step));
    }
    request.steps = std::move(steps);
}

}  // namespace tabrel
