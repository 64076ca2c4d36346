#include "index/IndexBuilder.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <system_error>

#include "index/IndexFiles.h"
#include "index/KeyCache.h"
#include "text/CharClass.h"
#include "text/Cp932Text.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tabrel {
namespace fs = std::filesystem;

namespace {

constexpr char kEsc = '\x1b';
constexpr std::size_t kProgressStep = 4u << 20;

bool IsControl(unsigned char b)
{
    return b < 0x20;
}

std::string_view TrimSpace(std::string_view s)
{
    while (!s.empty() && IsPickSpace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && IsPickSpace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The tokenizer needs a writable zero-terminated copy. Control bytes (ESC
// highlight markers, a stray NUL) become blanks so they split words instead
// of joining them or cutting the line short; a second byte of a double-byte
// character is never below 0x40, so none is touched.
void PrepareForTokens(std::string& buffer, std::string_view lowered)
{
    buffer.assign(lowered);
    for (char& c : buffer) {
        if (IsControl(static_cast<unsigned char>(c)))
            c = ' ';
    }
}

char InitialOf(std::string_view word)
{
    return GetIndexFilePath({}, word).value().back();
}

}  // namespace

CIndexBuilder::CIndexBuilder(IndexBuildOptions options) : m_options(std::move(options)) {}

std::vector<Posting> CIndexBuilder::Ordered(const std::vector<Gathered>& gathered)
{
    std::vector<Posting> out;
    out.reserve(gathered.size());
    for (std::size_t start = 0; start < gathered.size();) {
        std::size_t end = start;
        while (end < gathered.size() && gathered[end].fileId == gathered[start].fileId)
            ++end;
        for (const Rank rank : {Rank::ExactHeadword, Rank::OtherHeadword, Rank::BodyKeyCommon, Rank::BodyKey,
                                Rank::BodyCommon, Rank::Body, Rank::BodyNoisy}) {
            for (std::size_t i = start; i < end; ++i) {
                const Gathered& g = gathered[i];
                if (g.rank == rank)
                    out.push_back(Posting{g.offset, g.lineNumber, g.fileId, g.type});
            }
        }
        start = end;
    }
    return out;
}

// Middle element as the root, lower half before, upper half after: the
// depth stays at log2(n), and so does this recursion.
void CIndexBuilder::AppendTree(std::string& out, std::span<const Entry* const> items)
{
    const std::size_t mid = items.size() / 2;
    AppendNodeHead(out, items[mid]->first, Ordered(items[mid]->second));
    const auto before = items.first(mid);
    const auto after = items.subspan(mid + 1);
    AppendU8(out, before.empty() ? 0 : 1);
    if (!before.empty())
        AppendTree(out, before);
    AppendU8(out, after.empty() ? 0 : 1);
    if (!after.empty())
        AppendTree(out, after);
}

void CIndexBuilder::AddDictionary(std::string_view text, std::int16_t fileId,
                                  const std::function<void(std::size_t)>& progress)
{
    CountDictionary();
    std::uint32_t lineNumber = 0;
    AddLines(text, fileId, 0, lineNumber, progress);
}

void CIndexBuilder::AddLines(std::string_view text, std::int16_t fileId, std::uint64_t offset,
                             std::uint32_t& lineNumber, const std::function<void(std::size_t)>& progress)
{
    Posting where;
    where.fileId = fileId;
    where.lineNumber = lineNumber;
    std::size_t nextReport = kProgressStep;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        where.offset = static_cast<std::int32_t>(offset + pos);
        ++where.lineNumber;
        AddLine(line, where);
        pos = next;
        if (progress && pos >= nextReport) {
            progress(static_cast<std::size_t>(offset) + pos);
            nextReport = pos + kProgressStep;
        }
    }
    lineNumber = where.lineNumber;
}

void CIndexBuilder::AddLine(std::string_view line, const Posting& where)
{
    ++m_stats.lines;
    std::string_view body = line;
    if (m_options.separator.empty()) {
        if (!line.empty() && line.front() == kEsc) {
            const std::size_t close = line.find(kEsc, 1);
            if (close != std::string_view::npos) {
                AddHeadword(line.substr(1, close - 1), where);
                body = line.substr(close + 1);
            } else {
                body = line.substr(1);
            }
        }
    } else {
        const std::size_t at = line.find(m_options.separator);
        if (at != std::string_view::npos) {
            AddHeadword(line.substr(0, at), where);
            body = line.substr(at + m_options.separator.size());
        }
    }
    AddBody(body, where);
    if (m_budget != 0 && m_gathered > m_budget)
        WriteRun();  // between lines, so a line's postings stay in one run
}

void CIndexBuilder::AddHeadword(std::string_view headword, const Posting& where)
{
    headword = TrimSpace(headword);
    if (headword.empty())
        return;
    if (headword.size() > kMaxHeadwordBytes) {
        ++m_stats.skippedHeadwords;
        if (m_warn)
            m_warn(where.fileId, where.lineNumber, headword);
        return;
    }
    ++m_stats.headwords;

    const std::string lowered = LowerCp932(headword);
    PrepareForTokens(m_buffer, lowered);
    std::vector<std::string_view> tokens;
    CTokenizer tokenizer(m_buffer.data());
    for (char* t = tokenizer.Next(); t; t = tokenizer.Next())
        tokens.emplace_back(t);

    if (tokens.size() <= 1) {
        // A single word is found both as typed in full ("-ing", "...") and
        // as a double-click picks it, without the separators ("ing").
        const bool usable = std::none_of(lowered.begin(), lowered.end(),
                                         [](char c) { return IsControl(static_cast<unsigned char>(c)); });
        if (usable)
            Post(lowered, where, kHeadwordPostingType, Rank::ExactHeadword);
        if (!tokens.empty())
            Post(tokens.front(), where, kHeadwordPostingType,
                 tokens.front() == lowered ? Rank::ExactHeadword : Rank::OtherHeadword);
        return;
    }
    // A phrase is looked up by its first word and then matched in the line,
    // so each of its words leads to the line.
    for (std::string_view token : tokens)
        Post(token, where, kPhraseWordPostingType, Rank::OtherHeadword);
}

namespace {
// What a gloss line says of itself: its glosses that are one word (lower-cased,
// tags in brackets dropped), whether it is marked common, and whether noisy.
struct GlossMarks {
    std::vector<std::string> exact;
    bool common = false;
    bool noisy = false;
};

GlossMarks ReadGlossMarks(std::string_view body)
{
    GlossMarks marks;
    // Tags: "(P)", "(n,vulg)", "(sl)".
    for (std::size_t open = body.find('('); open != std::string_view::npos; open = body.find('(', open + 1)) {
        const std::size_t close = body.find(')', open);
        if (close == std::string_view::npos)
            break;
        std::string_view tags = body.substr(open + 1, close - open - 1);
        while (!tags.empty()) {
            const std::size_t comma = tags.find(',');
            const std::string_view tag = tags.substr(0, comma);
            marks.common = marks.common || tag == "P";
            marks.noisy = marks.noisy || tag == "vulg" || tag == "sl" || tag == "X" || tag == "arch" ||
                          tag == "rare" || tag == "obsc";
            tags = comma == std::string_view::npos ? std::string_view() : tags.substr(comma + 1);
        }
    }
    // Glosses: the text between slashes, without leading tags.
    std::size_t at = body.find('/');
    while (at != std::string_view::npos) {
        const std::size_t next = body.find('/', at + 1);
        if (next == std::string_view::npos)
            break;
        std::string_view gloss = body.substr(at + 1, next - at - 1);
        for (;;) {
            gloss = TrimSpace(gloss);
            if (gloss.empty() || gloss.front() != '(')
                break;
            const std::size_t close = gloss.find(')');
            if (close == std::string_view::npos)
                break;
            gloss.remove_prefix(close + 1);
        }
        if (!gloss.empty() && gloss.find(' ') == std::string_view::npos)
            marks.exact.push_back(LowerCp932(gloss));
        at = next;
    }
    return marks;
}
}  // namespace

void CIndexBuilder::AddBody(std::string_view body, const Posting& where)
{
    if (body.empty())
        return;
    GlossMarks marks;
    if (m_options.glossOrder)
        marks = ReadGlossMarks(body);
    PrepareForTokens(m_buffer, LowerCp932(body));
    CTokenizer tokenizer(m_buffer.data());
    for (char* t = tokenizer.Next(); t; t = tokenizer.Next()) {
        const std::string_view word(t);
        bool letter = false;
        bool lead = false;
        for (char c : word) {
            const auto b = static_cast<unsigned char>(c);
            letter = letter || IsAsciiLetter(b);
            lead = lead || IsLeadByte(b);
        }
        if (!letter || lead)
            continue;
        const bool stop = !m_options.stopWords.empty() && m_options.stopWords.count(std::string(word)) != 0;
        Rank rank = Rank::Body;
        if (m_options.glossOrder) {
            const bool exact = std::find(marks.exact.begin(), marks.exact.end(), word) != marks.exact.end();
            if (marks.noisy)
                rank = Rank::BodyNoisy;
            else if (exact)
                rank = marks.common ? Rank::BodyKeyCommon : Rank::BodyKey;
            else if (marks.common)
                rank = Rank::BodyCommon;
        }
        Post(word, where, stop ? kHiddenPostingType : m_options.bodyType, rank);
    }
}

void CIndexBuilder::Post(std::string_view word, const Posting& where, std::uint8_t type, Rank rank)
{
    // A word of more than kMaxHeadwordBytes bytes cannot be stored; a word
    // beginning with a double-byte character is never looked up.
    if (word.empty() || word.size() > kMaxHeadwordBytes || IsLeadByte(static_cast<unsigned char>(word.front())))
        return;
    auto it = m_postings.find(word);
    if (it == m_postings.end()) {
        it = m_postings.emplace(std::string(word), std::vector<Gathered>{}).first;
        ++m_stats.words;
        // The node, its bucket and, for a long word, the word's own block.
        m_gathered += 104 + (word.size() > 15 ? word.size() + 17 : 0);
    } else {
        // Lines come in order, so a posting for this line would be the last.
        const Gathered& last = it->second.back();
        if (last.fileId == where.fileId && last.offset == where.offset)
            return;
    }
    // Lists grow by a quarter, not by doubling: the postings are most of a
    // build's memory, and doubling leaves a third of it unused on average.
    std::vector<Gathered>& list = it->second;
    if (list.size() == list.capacity()) {
        const std::size_t before = list.capacity();
        list.reserve(list.size() + list.size() / 4 + 2);
        m_gathered += (list.capacity() - before) * sizeof(Gathered);
    }
    list.push_back(Gathered{where.offset, where.lineNumber, where.fileId, type, rank});
    ++m_stats.postings;
}

std::map<char, std::string> CIndexBuilder::Serialize() const
{
    std::map<char, std::string> files;
    Serialize([&](char initial, std::string&& bytes) {
        files.emplace(initial, std::move(bytes));
        return true;
    });
    return files;
}

bool CIndexBuilder::Serialize(const std::function<bool(char initial, std::string&& bytes)>& sink) const
{
    if (!m_runs.empty())
        return SerializeRuns(sink);
    std::map<char, std::vector<const Entry*>> groups;
    for (const Entry& e : m_postings)
        groups[InitialOf(e.first)].push_back(&e);

    for (auto& [initial, items] : groups) {
        // std::string compares its bytes as unsigned values.
        std::sort(items.begin(), items.end(), [](const Entry* a, const Entry* b) { return a->first < b->first; });
        std::size_t size = 1;
        for (const Entry* e : items)
            size += 1 + e->first.size() + 1 + 4 + e->second.size() * kPostingBytes + 4 + 2;
        std::string out;
        out.reserve(size);
        AppendU8(out, kIndexVersion);
        AppendTree(out, items);
        if (!sink(initial, std::move(out)))
            return false;
    }
    return true;
}

Error AddDictionaryFile(CIndexBuilder& builder, const std::string& path, std::int16_t fileId,
                      const std::function<void(std::size_t)>& progress, std::size_t partBytes)
{
    // Each part ends after its last line end; the bytes after it begin the next.
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(OpenRegularFile(path));
    if (!file)
        return ErrorFromErrno(errno, ErrorCode::FileOpen, path);
    builder.CountDictionary();
    std::string part;
    std::uint64_t offset = 0;  // of part[0] in the file
    std::uint32_t lineNumber = 0;
    for (;;) {
        const std::size_t kept = part.size();
        part.resize(kept + partBytes);
        const std::size_t got = std::fread(part.data() + kept, 1, partBytes, file.get());
        part.resize(kept + got);
        if (got == 0 && std::ferror(file.get()))
            return ErrorFromErrno(errno, ErrorCode::FileRead, path);
        if (offset + part.size() > kMaxDictionaryFileBytes)
            return {ErrorCode::FileTooLarge, path};
        if (got == 0) {
            builder.AddLines(part, fileId, offset, lineNumber, progress);  // a last line without a line end
            return builder.RunError();
        }
        const std::size_t lineEnd = part.rfind('\n');
        if (lineEnd == std::string::npos)
            continue;  // a line longer than a part: read on
        builder.AddLines(std::string_view(part).substr(0, lineEnd + 1), fileId, offset, lineNumber, progress);
        if (builder.RunError())
            return builder.RunError();
        part.erase(0, lineEnd + 1);
        offset += lineEnd + 1;
    }
}

std::string IndexIniText(const std::vector<std::string>& paths)
{
    std::string text = "[FileID]\n";
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += std::to_string(i) + "=" + paths[i] + "\n";
    return text;
}

namespace {

IndexBuildResult Fail(IndexBuildStatus status, Error error)
{
    IndexBuildResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// A failure of the system, from `ec` (an errno value), for `path`.
Error SystemError(const std::error_code& ec, ErrorCode otherwise, std::string path)
{
    return ErrorFromErrno(ec.category() == std::generic_category() || ec.category() == std::system_category()
                              ? ec.value()
                              : 0,
                          otherwise, std::move(path));
}

// The path as kplindex.ini will hold it, or why it cannot.
Error CheckDictionaryPath(const std::string& given, std::string& absolute)
{
    std::error_code ec;
    // The file as it is read: links resolved before "..", so the path
    // recorded names the very file indexed.
    absolute = fs::canonical(given, ec).string();
    if (ec)
        return SystemError(ec, ErrorCode::FileOpen, given);
    const fs::file_status st = fs::status(given, ec);
    if (ec)
        return SystemError(ec, ErrorCode::FileOpen, given);
    if (!fs::is_regular_file(st))
        return {ErrorCode::NotRegularFile, given};
    const std::uintmax_t size = fs::file_size(given, ec);
    if (ec)
        return SystemError(ec, ErrorCode::FileOpen, given);
    if (size > kMaxDictionaryFileBytes)
        return {ErrorCode::FileTooLarge, given};  // index offsets are signed 32-bit
    if (absolute.size() > kMaxDictionaryPathBytes)
        return {ErrorCode::PathTooLong, absolute};
    // The reader trims blanks around values and reads one line per key.
    if (absolute.find_first_of("\r\n") != std::string::npos || absolute.back() == ' ' || absolute.back() == '\t')
        return {ErrorCode::PathUnusable, absolute};
    return {};
}

// A name no other build, even of the same process, has used.
std::string NewGenerationName()
{
    static unsigned counter = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::string(kGenerationPrefix) + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
           "-" + ProcessTag() + "-" + std::to_string(++counter);
}

// The temporary file that the atomic write of kplindex.ini makes beside it:
// "." + the name + "." + six letters or digits (mkstemp's pattern).
bool IsIniTempName(std::string_view name)
{
    const std::string prefix = std::string(".") + kIndexIniName + ".";
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A temporary kplindex.ini of a build that was killed while it published:
// the caller holds the directory's lock, so no build is writing one now.
bool IsStaleIniTemp(const fs::directory_entry& entry, const std::string& name)
{
    std::error_code ec;
    return IsIniTempName(name) && entry.is_regular_file(ec) && !entry.is_symlink(ec);
}

// Generation folders other than `current` and the one kplindex.ini names
// now, and temporary files of builds that were stopped, go. The caller
// holds the directory's lock: no other build is writing a generation.
void RemoveOtherGenerations(const fs::path& dir, const std::string& current)
{
    std::error_code ec;
    std::string named = GetIndexGeneration(dir.string() + "/", (dir / kIndexIniName).string());
    if (!named.empty())
        named.pop_back();  // "name/" as kplindex.ini writes it
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const bool oldGeneration = name.starts_with(kGenerationPrefix) && name != current && name != named;
        const bool staged = name.starts_with(std::string(".") + kIndexFilePrefix) && name.find(".new") != std::string::npos;
        if (oldGeneration || staged || IsStaleIniTemp(entry, name))
            leftovers.push_back(entry.path());
    }
    for (const fs::path& p : leftovers)
        fs::remove_all(p, ec);
}

bool IsIndexFileName(const std::string& name)
{
    return name.size() == sizeof(kIndexFilePrefix) && name.starts_with(kIndexFilePrefix);
}

// Index files of initials this build did not write. A capital-letter name
// that is the very file just written (a file system that ignores case) stays.
void RemoveStaleIndexFiles(const fs::path& dir, const std::set<std::string>& written)
{
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!IsIndexFileName(name) || written.count(name) || !entry.is_regular_file(ec))
            continue;
        std::string lower = name;
        lower.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(lower.back())));
        std::error_code eq;
        if (written.count(lower) && fs::equivalent(entry.path(), dir / lower, eq))
            continue;
        stale.push_back(entry.path());
    }
    for (const fs::path& p : stale)
        fs::remove(p, ec);
}

// The exclusive lock of an index directory, held while it lives.
class CBuildLock {
public:
    CBuildLock(const fs::path& dir, const IndexBuildReport& report)
    {
        const std::string path = (dir / kBuildLockName).string();
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0) {
            m_error = ErrorFromErrno(errno, ErrorCode::FileOpen, path);
            return;
        }
        if (Lock(LOCK_EX | LOCK_NB))
            return;
        if (errno != EWOULDBLOCK) {
            m_error = ErrorFromErrno(errno, ErrorCode::FileOpen, path);
            return;
        }
        if (report.otherBuildRunning && !report.otherBuildRunning()) {
            m_busy = true;
            return;
        }
        if (!Lock(LOCK_EX))
            m_error = ErrorFromErrno(errno, ErrorCode::FileOpen, path);
    }
    ~CBuildLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    CBuildLock(const CBuildLock&) = delete;
    CBuildLock& operator=(const CBuildLock&) = delete;

    bool Held() const { return m_held; }
    bool Busy() const { return m_busy; }
    const tabrel::Error& GetError() const { return m_error; }

private:
    bool Lock(int how)
    {
        int r = 0;
        while ((r = ::flock(m_fd, how)) != 0 && errno == EINTR) {
        }
        m_held = r == 0;
        return m_held;
    }

    int m_fd = -1;
    bool m_held = false;
    bool m_busy = false;
    tabrel::Error m_error;
};

}  // namespace

IndexBuildResult BuildIndexDirectory(const std::string& dir, const std::vector<std::string>& files,
                                     const IndexBuildOptions& options, const IndexBuildReport& report)
{
    std::vector<DictionarySource> sources;
    sources.reserve(files.size());
    for (const std::string& path : files)
        sources.push_back({path, options});
    return BuildIndexDirectory(dir, sources, report);
}

IndexBuildResult BuildIndexDirectory(const std::string& dir, const std::vector<DictionarySource>& sources,
                                     const IndexBuildReport& report, std::size_t memoryBudget)
{
    if (sources.empty())
        return Fail(IndexBuildStatus::BadInput, {ErrorCode::NoDictionaries, {}});
    if (sources.size() > kMaxDictionaryFiles)
        return Fail(IndexBuildStatus::BadInput, {ErrorCode::TooManyFiles, std::to_string(sources.size())});

    std::vector<std::string> absolute(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Error error = CheckDictionaryPath(sources[i].path, absolute[i]);
        if (error)
            return Fail(IndexBuildStatus::BadInput, std::move(error));
    }

    // The directory's lock and the generation folder: made when the first
    // run of postings must be written there, else once the dictionaries
    // are read, so a build that needs no runs holds the lock only to write.
    const fs::path outDir(dir);
    const auto step = [&](const std::string& what) { return !report.publishStep || report.publishStep(what); };
    const std::string generation = NewGenerationName();
    const fs::path genDir = outDir / generation;
    std::optional<CBuildLock> lock;
    bool genMade = false;
    IndexBuildResult early;  // why the generation folder could not be made
    const auto makeGeneration = [&]() -> bool {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        if (ec || !fs::is_directory(outDir, ec)) {
            early = Fail(IndexBuildStatus::WriteFailed, SystemError(ec, ErrorCode::FolderCreate, dir));
            return false;
        }
        lock.emplace(outDir, report);
        if (lock->Busy()) {
            early = Fail(IndexBuildStatus::Busy, {ErrorCode::BuildBusy, dir});
            return false;
        }
        if (!lock->Held()) {
            early = Fail(IndexBuildStatus::WriteFailed, lock->GetError());
            return false;
        }
        if (!step("generation")) {
            early = Fail(IndexBuildStatus::WriteFailed, {ErrorCode::BuildStopped, "generation"});
            return false;
        }
        if (!fs::create_directory(genDir, ec) || ec) {
            early = Fail(IndexBuildStatus::WriteFailed, SystemError(ec, ErrorCode::FolderCreate, genDir.string()));
            return false;
        }
        genMade = true;
        return true;
    };

    CIndexBuilder builder;
    builder.SetWarningSink([&](std::int16_t fileId, std::uint32_t line, std::string_view headword) {
        if (report.skippedHeadword)
            report.skippedHeadword(sources[static_cast<std::size_t>(fileId)].path, line, headword);
    });
    builder.SetMemoryBudget(memoryBudget, [&](Error& error) -> std::string {
        if (makeGeneration())
            return genDir.string();
        error = early.error;
        return {};
    });
    // The runs go whatever happens; a build that fails while it reads the
    // dictionaries takes its generation folder with it (later failures
    // discard it themselves, and a stop leaves it as a kill would).
    bool reading = true;
    struct Cleanup {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup{[&] {
        builder.RemoveRuns();
        std::error_code ignored;
        if (genMade && reading)
            fs::remove_all(genDir, ignored);
    }};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& path = sources[i].path;
        builder.SetOptions(sources[i].options);
        std::error_code sizeError;
        const std::uint64_t total = fs::file_size(path, sizeError);
        if (report.progress && total > 0)
            report.progress(i, 0, total);
        Error error = AddDictionaryFile(builder, path, static_cast<std::int16_t>(i), [&](std::size_t done) {
            if (report.progress)
                report.progress(i, done, total);
        });
        if (early.error)
            return early;  // the runs had nowhere to go
        if (builder.RunError())
            return Fail(IndexBuildStatus::WriteFailed, builder.RunError());
        if (error)
            return Fail(IndexBuildStatus::BadInput, std::move(error));
        if (report.progress)
            report.progress(i, total, total);
    }
    reading = false;
    std::error_code ec;

    // Publishing is one step: the index files go into a generation folder
    // of their own, and the rename that puts the new kplindex.ini in place,
    // naming that folder, switches readers from the old index to the new
    // one. Stopped before it, the old index answers as before; the next
    // build removes what was left. Each file is synced on its own and each
    // folder once: the generation folder before the switch, the index
    // directory at the end.
    if (!genMade && !makeGeneration())
        return early;
    const auto discardGeneration = [&] {
        std::error_code ignored;
        fs::remove_all(genDir, ignored);
    };
    IndexBuildResult result;
    std::vector<std::string> outputs;
    // Each index file is written as soon as it is made, so only one is held.
    const bool written = builder.Serialize([&](char initial, std::string&& bytes) {
        const std::string name = kIndexFilePrefix + std::string(1, initial);
        if (!step(name)) {
            result = Fail(IndexBuildStatus::WriteFailed, {ErrorCode::BuildStopped, name});
            return false;
        }
        if (!WriteFileAtomically((genDir / name).string(), bytes, SyncMode::FileOnly)) {
            const int err = errno;  // before the clean-up
            discardGeneration();
            result = Fail(IndexBuildStatus::WriteFailed, ErrorFromErrno(err, ErrorCode::FileSave, (genDir / name).string()));
            return false;
        }
        // Large index files get their key table beside them, so that the
        // first look-up after the build needs no scan to make one.
        if (bytes.size() >= KeyCacheMinBytes() && !WriteKeyTableBeside((genDir / name).string())) {
            const int err = errno;
            discardGeneration();
            result = Fail(IndexBuildStatus::WriteFailed,
                          ErrorFromErrno(err, ErrorCode::FileSave, KeyTableBesidePath((genDir / name).string())));
            return false;
        }
        result.stats.bytesWritten += bytes.size();
        outputs.push_back(name);
        return true;
    });
    if (!written) {
        if (result.status == IndexBuildStatus::Ok) {  // a run could not be read back
            discardGeneration();
            result = Fail(IndexBuildStatus::WriteFailed, builder.RunError());
        }
        return result;
    }
    builder.RemoveRuns();
    SyncFolder(genDir.string());
    const std::string ini = IndexIniText(absolute) + "[" + kIndexSection + "]\n" + kGenerationKey + "=" + generation + "/\n";
    if (!step(kIndexIniName))
        return Fail(IndexBuildStatus::WriteFailed, {ErrorCode::BuildStopped, kIndexIniName});
    if (!WriteFileAtomically((outDir / kIndexIniName).string(), ini, SyncMode::FileOnly)) {
        const int err = errno;
        discardGeneration();
        return Fail(IndexBuildStatus::WriteFailed, ErrorFromErrno(err, ErrorCode::FileSave, (outDir / kIndexIniName).string()));
    }
    result.stats.bytesWritten += ini.size();

    // Published. The index files also stand in the index directory itself,
    // as links to the generation's, for readers that do not know
    // generations; each is replaced by a rename of its own.
    std::set<std::string> linked;
    for (const std::string& name : outputs) {
        if (!step("link " + name))
            return result;
        const fs::path temp = outDir / ("." + name + ".new" + ProcessTag());
        fs::remove(temp, ec);
        fs::create_hard_link(genDir / name, temp, ec);
        if (ec)
            fs::copy_file(genDir / name, temp, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            fs::rename(temp, outDir / name, ec);
        if (ec)
            fs::remove(temp, ec);
        else
            linked.insert(name);
    }
    SyncFolder(outDir.string());
    if (!step("clean up"))
        return result;
    RemoveStaleIndexFiles(outDir, linked);
    RemoveOtherGenerations(outDir, generation);

    const std::uint64_t bytes = result.stats.bytesWritten;
    result.stats = builder.Stats();
    result.stats.bytesWritten = bytes;
    return result;
}

}  // namespace tabrel
