// Builds whose postings outgrow their memory budget: the postings gathered
// so far are written as a run sorted by index file and word, the memory is
// freed, and at the end the runs and what is left in memory are merged word
// by word into the same index files an unbounded build writes.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>

#include "index/IndexBuilder.h"
#include "index/IndexFiles.h"

namespace tabrel {
namespace {

// Runs merged at once; more are first merged into one run, a group at a time.
constexpr std::size_t kMaxOpenRuns = 64;
constexpr std::size_t kRunBufferBytes = 1u << 20;

char InitialOfWord(std::string_view word)
{
    return GetIndexFilePath({}, word).value().back();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A word and its postings as a run holds it: the initial, the word's size
// and bytes, the count and the postings as gathered.
template <typename Gathered>
bool WriteRecord(std::FILE* f, char initial, std::string_view word, const std::vector<Gathered>& postings)
{
    const auto size = static_cast<std::uint8_t>(word.size());
    const auto count = static_cast<std::uint32_t>(postings.size());
    return std::fwrite(&initial, 1, 1, f) == 1 && std::fwrite(&size, 1, 1, f) == 1 &&
           std::fwrite(word.data(), 1, word.size(), f) == word.size() &&
           std::fwrite(&count, sizeof count, 1, f) == 1 &&
           std::fwrite(postings.data(), sizeof(Gathered), postings.size(), f) == postings.size();
}

// One source of the merge: a run file, or the postings still in memory.
template <typename Gathered>
struct MergeSource {
    char initial = 0;
    std::string word;
    std::vector<Gathered> postings;
    // Reading a run file.
    FilePtr file;
    std::unique_ptr<char[]> buffer;
    // Or the words in memory, sorted.
    std::vector<std::pair<char, const std::pair<const std::string, std::vector<Gathered>>*>> memory;
    std::size_t next = 0;
    bool failed = false;

    // Moves to the next word; false at the end (or on a read error, then
    // `failed`).
    bool Advance()
    {
        if (!file) {
            if (next >= memory.size())
                return false;
            initial = memory[next].first;
            word = memory[next].second->first;
            postings = memory[next].second->second;
            ++next;
            return true;
        }
        std::uint8_t size = 0;
        std::uint32_t count = 0;
        if (std::fread(&initial, 1, 1, file.get()) != 1)
            return false;  // the end, unless it was an error
        word.resize(std::fread(&size, 1, 1, file.get()) == 1 ? size : 0);
        postings.resize(0);
        if (std::fread(word.data(), 1, word.size(), file.get()) != word.size() ||
            std::fread(&count, sizeof count, 1, file.get()) != 1) {
            failed = true;
            return false;
        }
        postings.resize(count);
        if (std::fread(postings.data(), sizeof(Gathered), count, file.get()) != count) {
            failed = true;
            return false;
        }
        return true;
    }
};

// Merges `sources` word by word in (initial, word) order; a word's postings
// are those of the sources in their order, which is the order of the lines.
// `take(initial, word, postings)` returns false to stop. Returns false on a
// read error or a stop.
template <typename Gathered, typename Take>
bool Merge(std::vector<MergeSource<Gathered>>& sources, Take take)
{
    const auto later = [&](std::size_t a, std::size_t b) {
        const MergeSource<Gathered>& x = sources[a];
        const MergeSource<Gathered>& y = sources[b];
        if (x.initial != y.initial)
            return x.initial > y.initial;
        if (const int c = x.word.compare(y.word); c != 0)
            return c > 0;
        return a > b;
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].Advance())
            heap.push(i);
        else if (sources[i].failed)
            return false;
    }
    std::vector<Gathered> postings;
    std::string word;
    while (!heap.empty()) {
        const std::size_t first = heap.top();
        heap.pop();
        const char initial = sources[first].initial;
        word = sources[first].word;
        postings.swap(sources[first].postings);
        std::size_t current = first;
        for (;;) {
            if (sources[current].Advance())
                heap.push(current);
            else if (sources[current].failed)
                return false;
            if (heap.empty() || sources[heap.top()].initial != initial || sources[heap.top()].word != word)
                break;
            current = heap.top();
            heap.pop();
            const auto& more = sources[current].postings;
            postings.insert(postings.end(), more.begin(), more.end());
        }
        if (!take(initial, word, postings))
            return false;
        postings.clear();
    }
    return true;
}

template <typename Gathered>
MergeSource<Gathered> OpenRun(const std::string& path)
{
    MergeSource<Gathered> source;
    source.file.reset(std::fopen(path.c_str(), "rb"));
    if (!source.file) {
        source.failed = true;
        return source;
    }
    source.buffer = std::make_unique<char[]>(kRunBufferBytes);
    std::setvbuf(source.file.get(), source.buffer.get(), _IOFBF, kRunBufferBytes);
    return source;
}

// The index file of nodes `starts[lo..hi)` laid end to end in `nodes`: the
// middle one first, then the lower half and the upper half, as AppendTree
// lays out the words held in memory.
void AppendTreeOfNodes(std::string& out, const std::string& nodes, const std::vector<std::size_t>& starts,
                       std::size_t lo, std::size_t hi)
{
    const std::size_t mid = lo + (hi - lo) / 2;
    out.append(nodes, starts[mid], starts[mid + 1] - starts[mid]);
    AppendU8(out, mid > lo ? 1 : 0);
    if (mid > lo)
        AppendTreeOfNodes(out, nodes, starts, lo, mid);
    AppendU8(out, hi > mid + 1 ? 1 : 0);
    if (hi > mid + 1)
        AppendTreeOfNodes(out, nodes, starts, mid + 1, hi);
}

}  // namespace

void CIndexBuilder::SetMemoryBudget(std::size_t bytes, std::function<std::string(Error&)> runFolder)
{
    m_budget = bytes;
    m_runFolder = std::move(runFolder);
}

void CIndexBuilder::RemoveRuns()
{
    for (const std::string& path : m_runs)
        std::remove(path.c_str());
    m_runs.clear();
}

void CIndexBuilder::WriteRun()
{
    const auto stop = [&](Error error) {
        m_runError = std::move(error);
        m_budget = 0;  // no more runs: the build is failing
    };
    if (m_runDir.empty()) {
        Error error;
        m_runDir = m_runFolder ? m_runFolder(error) : std::string();
        if (m_runDir.empty())
            return stop(error ? error : Error{ErrorCode::FolderCreate, "runs"});
    }
    std::vector<std::pair<char, const Entry*>> sorted;
    sorted.reserve(m_postings.size());
    for (const Entry& e : m_postings)
        sorted.emplace_back(InitialOfWord(e.first), &e);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->first < b.second->first;
    });

    const std::string path = m_runDir + "/run-" + std::to_string(++m_runSerial);
    m_runs.push_back(path);  // removed with the others even if half written
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return stop(ErrorFromErrno(errno, ErrorCode::FileSave, path));
    const auto buffer = std::make_unique<char[]>(kRunBufferBytes);
    std::setvbuf(file.get(), buffer.get(), _IOFBF, kRunBufferBytes);
    for (const auto& [initial, entry] : sorted) {
        if (!WriteRecord(file.get(), initial, entry->first, entry->second))
            return stop(ErrorFromErrno(errno, ErrorCode::FileSave, path));
    }
    if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0)
        return stop(ErrorFromErrno(errno, ErrorCode::FileSave, path));
    ++m_stats.runs;
    sorted = {};
    m_postings = PostingMap{};  // frees the nodes and the buckets
    m_gathered = 0;

    // Too many runs to keep open at once: the earlier ones become one.
    if (m_runs.size() < kMaxOpenRuns)
        return;
    std::vector<MergeSource<Gathered>> sources;
    for (const std::string& run : m_runs)
        sources.push_back(OpenRun<Gathered>(run));
    const std::string merged = m_runDir + "/run-" + std::to_string(++m_runSerial);
    FilePtr out(std::fopen(merged.c_str(), "wb"));
    if (!out) {
        m_runs.push_back(merged);
        return stop(ErrorFromErrno(errno, ErrorCode::FileSave, merged));
    }
    std::setvbuf(out.get(), buffer.get(), _IOFBF, kRunBufferBytes);
    const bool ok = std::none_of(sources.begin(), sources.end(), [](const auto& s) { return s.failed; }) &&
                    Merge(sources, [&](char initial, const std::string& word, const std::vector<Gathered>& postings) {
                        return WriteRecord(out.get(), initial, word, postings);
                    });
    const int err = errno;
    const bool closed = std::fflush(out.get()) == 0 && std::fclose(out.release()) == 0;
    sources.clear();
    RemoveRuns();
    m_runs.push_back(merged);
    if (!ok || !closed)
        return stop(ErrorFromErrno(ok ? errno : err, ErrorCode::FileSave, merged));
    // The merged run comes first, as it holds the earliest lines.
}

bool CIndexBuilder::SerializeRuns(const std::function<bool(char initial, std::string&& bytes)>& sink) const
{
    std::vector<MergeSource<Gathered>> sources;
    for (const std::string& run : m_runs) {
        sources.push_back(OpenRun<Gathered>(run));
        if (sources.back().failed) {
            m_runError = ErrorFromErrno(errno, ErrorCode::FileRead, run);
            return false;
        }
    }
    MergeSource<Gathered> memory;
    memory.memory.reserve(m_postings.size());
    for (const Entry& e : m_postings)
        memory.memory.emplace_back(InitialOfWord(e.first), &e);
    std::sort(memory.memory.begin(), memory.memory.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->first < b.second->first;
    });
    sources.push_back(std::move(memory));

    // One index file's nodes at a time, then laid out as a tree.
    std::uint64_t words = 0;
    char current = 0;
    std::string nodes;
    std::vector<std::size_t> starts;
    const auto flush = [&]() -> bool {
        if (starts.empty())
            return true;
        starts.push_back(nodes.size());
        std::string out;
        out.reserve(nodes.size() + 2 * starts.size() + 1);
        AppendU8(out, kIndexVersion);
        AppendTreeOfNodes(out, nodes, starts, 0, starts.size() - 1);
        nodes = {};
        starts.clear();
        return sink(current, std::move(out));
    };
    const bool merged = Merge(sources, [&](char initial, const std::string& word, const std::vector<Gathered>& postings) {
        if (initial != current && !flush())
            return false;
        current = initial;
        starts.push_back(nodes.size());
        AppendNodeHead(nodes, word, Ordered(postings));
        ++words;
        return true;
    });
    if (!merged || !flush()) {
        if (std::any_of(sources.begin(), sources.end(), [](const auto& s) { return s.failed; }))
            m_runError = {ErrorCode::FileRead, m_runDir};
        return false;
    }
    m_stats.words = words;
    return true;
}

}  // namespace tabrel
