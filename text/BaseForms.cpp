#include "text/BaseForms.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/CacheFolder.h"
#include "platform/NumberText.h"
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

// The lines of a sorted table whole in memory.
struct MemoryLines {
    std::string_view text;

    std::uint64_t Size() const { return text.size(); }
    // The start of the line holding byte `mid` - 1, but not before `lo`.
    std::uint64_t LineStart(std::uint64_t mid, std::uint64_t lo) const
    {
        const std::size_t nl = mid == 0 ? std::string_view::npos : text.rfind('\n', mid - 1);
        return nl == std::string_view::npos || nl + 1 < lo ? lo : nl + 1;
    }
    // The line at `at` without its newline; `next` is where the next starts.
    std::string_view Line(std::uint64_t at, std::string&, std::uint64_t& next) const
    {
        next = NextLine(text, at);
        return text.substr(at, std::min(text.find('\n', at), text.size()) - at);
    }
};

// The lines of a sorted table in its file, read in blocks. A file cut
// meanwhile reads as ending early: forms past the cut are not found.
struct FileLines {
    const CPagedFile& file;
    static constexpr std::uint64_t kBlock = CPagedFile::kBlockBytes;

    std::uint64_t Size() const { return file.Size(); }
    std::uint64_t LineStart(std::uint64_t mid, std::uint64_t lo) const
    {
        for (std::uint64_t pos = mid; pos > lo;) {
            const std::uint64_t first = (pos - 1) / kBlock * kBlock;
            const std::string_view block = file.Block(first / kBlock);
            const std::uint64_t from = std::max(first, lo);
            if (block.size() < pos - first)
                return lo;
            const std::string_view part = block.substr(from - first, pos - from);
            const std::size_t nl = part.rfind('\n');
            if (nl != std::string_view::npos)
                return from + nl + 1;
            pos = from;
        }
        return lo;
    }
    std::string_view Line(std::uint64_t at, std::string& scratch, std::uint64_t& next) const
    {
        scratch.clear();
        next = Size();
        for (std::uint64_t pos = at; pos < Size();) {
            const std::uint64_t first = pos / kBlock * kBlock;
            const std::string_view block = file.Block(first / kBlock);
            if (block.size() <= pos - first)
                break;
            const std::string_view part = block.substr(pos - first);
            const std::size_t nl = part.find('\n');
            scratch.append(part.substr(0, nl));
            if (nl != std::string_view::npos) {
                next = pos + nl + 1;
                break;
            }
            pos = first + block.size();
        }
        return scratch;
    }
};

// Binary search of a sorted table for the first line whose form is not
// less than `form`, then the bases of every line of that form.
template <typename Lines>
std::vector<std::string> FindSorted(const Lines& lines, std::string_view form)
{
    std::vector<std::string> bases;
    std::string scratch;
    std::string_view rest;
    std::uint64_t next = 0;
    std::uint64_t lo = 0;  // always a line start
    std::uint64_t hi = lines.Size();
    while (lo < hi) {
        const std::uint64_t line = lines.LineStart(lo + (hi - lo) / 2, lo);
        if (FirstWord(lines.Line(line, scratch, next), 0) < form)
            lo = next;
        else
            hi = line;
    }
    for (std::uint64_t at = lo; at < lines.Size(); at = next) {
        if (FirstWord(lines.Line(at, scratch, next), 0, &rest) != form)
            break;
        AddBases(rest, form, bases);
    }
    return bases;
}

// Whether the lines of `text` (whole lines; the last may lack its newline)
// are in byte order of their first words, the first not before `previous`,
// which is then set to the last line's first word. One pass, no copies: the
// check runs over the whole table at every load.
bool LinesInOrder(std::string_view text, std::string& previous)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    const auto* before = reinterpret_cast<const unsigned char*>(previous.data());
    std::size_t beforeSize = previous.size();
    const auto stops = [](unsigned char c) { return c == '\n' || IsBlank(static_cast<char>(c)); };
    while (p < end) {
        while (p < end && IsBlank(static_cast<char>(*p)))
            ++p;
        // Compared with the word before while it is read: the common start,
        // then the first byte that differs decides.
        const unsigned char* const word = p;
        std::size_t same = 0;
        while (same < beforeSize && p < end && *p == before[same]) {
            ++p;
            ++same;
        }
        if (same < beforeSize && (p == end || stops(*p) || *p < before[same]))
            return false;
        while (p < end && !stops(*p))
            ++p;
        before = word;
        beforeSize = static_cast<std::size_t>(p - word);
        if (p < end && *p != '\n') {
            const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = nl ? static_cast<const unsigned char*>(nl) : end;
        }
        if (p < end)
            ++p;
    }
    previous.assign(reinterpret_cast<const char*>(before), beforeSize);
    return true;
}

// LinesInOrder over the whole file, read through once in pieces and nothing
// kept but a line cut by the end of a piece.
bool FileIsSorted(const CPagedFile& file)
{
    bool sorted = true;
    std::string previous;
    std::string partial;
    char buffer[16384];
    const bool read = file.Stream(buffer, sizeof buffer, [&](std::string_view piece) {
        if (!sorted)
            return;
        if (!partial.empty()) {
            const std::size_t nl = piece.find('\n');
            partial.append(piece.substr(0, nl));
            if (nl == std::string_view::npos)
                return;
            sorted = LinesInOrder(partial, previous);
            partial.clear();
            piece.remove_prefix(nl + 1);
        }
        const std::size_t last = piece.rfind('\n');
        const std::size_t whole = last == std::string_view::npos ? 0 : last + 1;
        sorted = sorted && LinesInOrder(piece.substr(0, whole), previous);
        partial.assign(piece.substr(whole));
    });
    if (sorted && !partial.empty())
        sorted = LinesInOrder(partial, previous);
    return read && sorted;
}

// A sorted table's check is kept as a verdict in the user's cache folder, so
// the next start of a tool trusts the table without reading it through. The
// verdict names the file as device, inode, size, modification and change
// times and path: a table rewritten in place has a new change time, and its
// old verdict is not believed.
std::string VerdictText(const std::string& path, const struct stat& st)
{
    std::string text = "sorted ";
    AppendDecimal(text, static_cast<unsigned long long>(st.st_dev));
    text += ' ';
    AppendDecimal(text, static_cast<unsigned long long>(st.st_ino));
    text += ' ';
    AppendDecimal(text, static_cast<long long>(st.st_size));
    for (const timespec& t : {st.st_mtim, st.st_ctim}) {
        text += ' ';
        AppendDecimal(text, static_cast<long long>(t.tv_sec));
        text += '.';
        AppendNineDigits(text, t.tv_nsec);
    }
    text += '\n';
    return text + path + "\n";
}

std::string VerdictPath(const std::string& path)
{
    std::string name = UserCacheDir() + "sorted-";
    AppendHex16(name, static_cast<unsigned long long>(std::hash<std::string>{}(path)));
    return name;
}

// Whether the cache holds this very file's verdict, written by this user.
bool VerdictHolds(const std::string& path, const struct stat& table)
{
    const std::string expected = VerdictText(path, table);
    const int fd = ::open(VerdictPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // One byte more than expected shows a longer file.
    std::string bytes(expected.size() + 1, '\0');
    struct stat st {};
    // The effective user as the process started: no system call.
    const auto me = static_cast<uid_t>(::getauxval(AT_EUID));
    const bool mine = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me;
    const ssize_t n = mine ? ::read(fd, bytes.data(), bytes.size()) : -1;
    ::close(fd);
    return n >= 0 && static_cast<std::size_t>(n) == expected.size() && std::memcmp(bytes.data(), expected.data(), expected.size()) == 0;
}

// Verdicts of tables that are gone (a copy in a temporary folder, a moved
// dictionary) are removed when a verdict is written, which is rare.
void RemoveOrphanVerdicts(const std::string& folder)
{
    std::error_code ec;
    std::vector<std::filesystem::path> orphans;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (!p.filename().string().starts_with("sorted-"))
            continue;
        std::string text;
        if (ReadWholeFile(p.string(), text, 4608) != 0)
            continue;
        const std::size_t first = text.find('\n');
        const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
        std::error_code exists;
        if (second == std::string::npos ||
            !std::filesystem::exists(text.substr(first + 1, second - first - 1), exists))
            orphans.push_back(p);
    }
    for (const std::filesystem::path& p : orphans)
        std::filesystem::remove(p, ec);
}

void KeepVerdict(const std::string& path, const struct stat& table)
{
    const std::string folder = UserCacheDir();
    if (!UsableCacheFolder(folder))
        return;
    ReplaceFileNoFollow(VerdictPath(path), VerdictText(path, table));  // a verdict not kept is only work again
    RemoveOrphanVerdicts(folder);
}
}  // namespace

CIrregularForms CIrregularForms::Parse(std::string text)
{
    CIrregularForms table;
    table.m_text = std::move(text);
    const std::string_view all(table.m_text);
    if (all.starts_with(kSortedMark)) {
        // Marked sorted: believed only when it is, else indexed as any other.
        std::string previous;
        if (LinesInOrder(all, previous)) {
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
    // At the first use the file is opened at once, and its status comes with
    // it; later uses compare a stat of the path with what was read.
    struct stat st {};
    std::shared_ptr<const CPagedFile> opened;
    if (cache.path.empty()) {
        opened = std::make_shared<const CPagedFile>(path);
        if (opened->IsOpen())
            st = opened->Status();
        else
            opened.reset();
    }
    const bool readable = opened || (!cache.path.empty() && ::stat(path.c_str(), &st) == 0);
    if (!readable) {
        cache = Entry{path, {}, {}, -1, {}};
        return cache.table;
    }
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    if (cache.path != path || cache.size != st.st_size || !same(cache.mtime, st.st_mtim) ||
        !same(cache.ctime, st.st_ctim)) {
        // Read once per change of the file; one too large is not read at all.
        cache = Entry{path, st.st_mtim, st.st_ctim, st.st_size, {}};
        if (static_cast<std::uint64_t>(st.st_size) > kMaxBytes) {
            if (refused)
                *refused = true;
            return cache.table;
        }
        // A table marked sorted, and found so, is searched in its file;
        // any other is read whole and indexed.
        auto file = opened ? std::move(opened) : std::make_shared<const CPagedFile>(path);
        char mark[sizeof kSortedMark - 1];
        if (file->IsOpen() && file->Size() <= kMaxBytes && file->Read(0, sizeof mark, mark) &&
            std::string_view(mark, sizeof mark) == kSortedMark &&
            (VerdictHolds(path, file->Status()) || (FileIsSorted(*file) && (KeepVerdict(path, file->Status()), true)))) {
            cache.table.m_file = std::move(file);
            return cache.table;
        }
        std::string content;
        const int error = ReadWholeFile(path, content, kMaxBytes);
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
    if (m_file)
        return FindSorted(FileLines{*m_file}, form);
    const std::string_view text(m_text);
    if (m_presorted)
        return FindSorted(MemoryLines{text}, form);
    std::string_view rest;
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
