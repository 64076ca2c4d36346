#include "document/LookUpEngine.h"

#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <utility>

#include "document/DictionaryLineReader.h"
#include "document/PostingLookAhead.h"
#include "index/IndexFormat.h"
#include "index/KeyCache.h"
#include "platform/Cp932.h"
#include "res/Resources.h"
#include "text/CharClass.h"

namespace tabrel {
namespace {
constexpr std::size_t kEntryLineBytes = 7998;  // longest dictionary line read

// Thrown inside the engine once a stop is requested; Run turns it into Stopped.
struct StopRequested {};

// Whether `phrase` occurs in `line` with a change of character class at both ends.
bool HoldsDelimitedPhrase(const char* line, const char* phrase)
{
    const std::size_t len = std::strlen(phrase);
    if (len == 0)
        return false;
    for (const char* p = std::strstr(line, phrase); p; p = std::strstr(p + 1, phrase)) {
        if (IsDelimitedMatch(line, static_cast<int>(p - line), static_cast<int>(len)))
            return true;
    }
    return false;
}

}  // namespace

// "form → base（原形）" in code page 932, both words highlighted.
std::string BaseFormHeader(const std::string& form, const std::string& base)
{
    static const std::string pattern = Utf8ToCp932(res::LoadString(res::IDS_BASE_FORM_LINE));
    std::string line;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            line += '\x1b';
            line += pattern[i + 1] == '1' ? form : base;
            line += '\x1b';
            ++i;
        } else {
            line += pattern[i];
        }
    }
    return line;
}

// The state of one Run: the request, where its lines go, and the lines
// gathered since the last batch.
struct LookUpEngine::Pass {
    const LookUpRequest& request;
    const LookUpSink& sink;
    std::stop_token stop;
    const std::function<void()>& step;
    std::vector<std::string> pending;
    std::size_t delivered = 0;  // lines handed over, pending ones included

    void CheckStop() const
    {
        if (stop.stop_requested())
            throw StopRequested{};
    }
    void Step() const
    {
        if (step)
            step();
        CheckStop();
    }
    // A result line as the document stores it: up to a zero byte, its line
    // feed replaced by CR LF. A line cut at the length limit, or the last
    // line of a file without a line end, keeps all its bytes.
    void Add(std::string line)
    {
        line.resize(std::strlen(line.c_str()));
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        line += "\r\n";
        pending.push_back(std::move(line));
        ++delivered;
    }
    void Flush(bool last = false)
    {
        CheckStop();
        if (sink)
            sink(std::exchange(pending, {}), last);
        else
            pending.clear();
    }
};

void LookUpEngine::ReadEntries(Pass& pass, const std::string& key, const std::string* phrase, CIndexStream& stream,
                               const std::string* header, bool headwordsOnly)
{
    if (!FindHeadwordCached(m_tree, key.c_str(), stream)) {
        pass.Flush();
        return;
    }
    CDictionaryLineReader dictionary;
    std::string line;
    int currentFileId = -1;
    bool headerPending = header != nullptr;
    const bool hideType2 = pass.request.hideType2;
    // A base form's entry: its headword lines alone. A hidden posting adds
    // nothing: its line need not even be read.
    const auto skipped = [&](const CPostingLookAhead::Posting& p) {
        return (headwordsOnly && p.type != kHeadwordPostingType) || (hideType2 && p.type == kHiddenPostingType);
    };
    const auto read = [&](const CPostingLookAhead::Posting& p) { return !skipped(p); };
    CPostingLookAhead postings(stream);
    while (const std::optional<CPostingLookAhead::Posting> posting = postings.Next()) {
        pass.Step();
        // A negative file number is outside the format: the postings end here.
        if (posting->fileId < 0)
            return;
        if (headwordsOnly && posting->type != kHeadwordPostingType)
            continue;
        if (posting->fileId != currentFileId) {
            dictionary.Close();
            pass.Flush();  // hand over what was gathered before the next file is read
            const std::string name = pass.request.fileIds.GetFileName(posting->fileId);
            if (name.empty() || !dictionary.Open(name))
                return;
            currentFileId = posting->fileId;
        }
        if (skipped(*posting))
            continue;
        if (dictionary.ReadLineAt(static_cast<std::uint64_t>(posting->offset), line, kEntryLineBytes,
                                  postings.Ahead(read))) {
            if (!phrase || HoldsDelimitedPhrase(line.c_str(), phrase->c_str())) {
                if (headerPending) {
                    pass.Add(*header);
                    headerPending = false;  // once, before the first line
                }
                pass.Add(line);
            }
        }
    }
    dictionary.Close();
    pass.Flush();
}

void LookUpEngine::AddBaseFormLines(Pass& pass, const LookUpBaseForm& base)
{
    IndexOpenResult index = OpenIndexFile(base.indexPath, pass.request.indexBufferSize);
    if (index.status != IndexOpenStatus::Ok)
        return;
    const std::string header = BaseFormHeader(pass.request.key, base.base);
    try {
        ReadEntries(pass, base.base, nullptr, *index.stream, &header, true);
    } catch (const CCoreError&) {
        // A damaged index or dictionary for the base: the lines read so far
        // stay, and the word's own look-up reports what it finds.
    }
}

LookUpStatus LookUpEngine::LookUpKey(Pass& pass, const std::string& key, const std::string* phrase,
                                     const std::string& indexPath)
{
    IndexOpenResult index = OpenIndexFile(indexPath, pass.request.indexBufferSize);
    if (index.status == IndexOpenStatus::CannotOpen)
        return {LookUpOutcome::NoIndex, {}};
    if (index.status == IndexOpenStatus::WrongVersion)
        return {LookUpOutcome::WrongVersion, {}};
    LookUpStatus status;
    try {
        ReadEntries(pass, key, phrase, *index.stream, nullptr, false);
    } catch (const CCoreError& e) {  // an index or dictionary file that cannot be read to the end
        status.outcome = LookUpOutcome::Abandoned;
        status.error = e.GetError();
    }
    return status;
}

void LookUpEngine::ReadListed(Pass& pass, const LookUpStep& step)
{
    CDictionaryLineReader dictionary;
    std::string line;
    int currentFileId = -1;
    bool headerPending = !step.header.empty();
    for (const auto& [fileId, offset] : step.listed) {
        pass.Step();
        if (fileId < 0 || offset < 0)
            continue;
        if (fileId != currentFileId) {
            dictionary.Close();
            pass.Flush();
            const std::string name = pass.request.fileIds.GetFileName(fileId);
            if (name.empty() || !dictionary.Open(name))
                return;
            currentFileId = fileId;
        }
        if (dictionary.ReadLineAt(static_cast<std::uint64_t>(offset), line, kEntryLineBytes)) {
            if (headerPending) {
                pass.Add(step.header);
                headerPending = false;
            }
            pass.Add(line);
        }
    }
    dictionary.Close();
    pass.Flush();
}

// One step of a planned look-up. A step that only adds to the picked word's
// own lines keeps quiet about its index: the word's own step reports.
LookUpStatus LookUpEngine::RunStep(Pass& pass, const LookUpStep& step)
{
    const std::string* header = step.header.empty() ? nullptr : &step.header;
    const std::string* phrase = step.phrase ? &*step.phrase : nullptr;
    try {
        if (step.lines == LookUpStep::Lines::Listed) {
            ReadListed(pass, step);
            return {};
        }
        if (step.knownAbsent)
            return {};
        IndexOpenResult index = OpenIndexFile(step.indexPath, pass.request.indexBufferSize);
        if (index.status == IndexOpenStatus::CannotOpen)
            return {step.reports ? LookUpOutcome::NoIndex : LookUpOutcome::Done, {}};
        if (index.status == IndexOpenStatus::WrongVersion)
            return {step.reports ? LookUpOutcome::WrongVersion : LookUpOutcome::Done, {}};
        ReadEntries(pass, step.key, phrase, *index.stream, header, step.lines == LookUpStep::Lines::Headwords);
    } catch (const CCoreError& e) {
        if (step.reports)
            return {LookUpOutcome::Abandoned, e.GetError()};
    }
    return {};
}

LookUpStatus LookUpEngine::RunPass(Pass& pass)
{
    const LookUpRequest& request = pass.request;
    LookUpStatus status;
    if (!request.steps.empty()) {
        for (const LookUpStep& planned : request.steps) {
            if (planned.whenEmpty && pass.delivered != 0)
                continue;
            const LookUpStatus stepStatus = RunStep(pass, planned);
            if (status.outcome == LookUpOutcome::Done)
                status = stepStatus;
        }
    } else if (!request.phrase) {
        for (const LookUpBaseForm& base : request.bases)
            AddBaseFormLines(pass, base);
        status = LookUpKey(pass, request.key, nullptr, request.indexPath);
    } else {
        status = LookUpKey(pass, request.key, &*request.phrase, request.indexPath);
        // Nothing for "took off": "take off" is tried, and so on.
        for (const LookUpPhraseRetry& retry : request.retries) {
            if (status.outcome != LookUpOutcome::Done || pass.delivered != 0)
                break;
            pass.Flush();  // the phrase before has ended
            status = LookUpKey(pass, retry.key, &retry.phrase, retry.indexPath);
        }
    }
    return status;
}

namespace {
// `path` with the generation folder `from` in index directory `dir` replaced by `to`.
void MoveToGeneration(std::string& path, const std::string& dir, const std::string& from, const std::string& to)
{
    const std::string old = dir + from;
    if (path.starts_with(old))
        path = dir + to + path.substr(old.size());
}

// The request in the generation kplindex.ini names now, when the one it was
// made for is gone (a build published and removed it meanwhile).
std::optional<LookUpRequest> InCurrentGeneration(const LookUpRequest& request)
{
    if (request.generation.empty() || request.indexDir.empty())
        return std::nullopt;
    struct stat st {};
    if (::stat((request.indexDir + request.generation).c_str(), &st) == 0)
        return std::nullopt;
    std::string indexIni;
    IndexDescription description = IndexDescription::ReadIn(request.indexDir, indexIni).value_or(IndexDescription{});
    if (description.generation.empty() || description.generation == request.generation)
        return std::nullopt;
    LookUpRequest renewed = request;
    const std::string& dir = request.indexDir;
    MoveToGeneration(renewed.indexPath, dir, request.generation, description.generation);
    for (LookUpBaseForm& base : renewed.bases)
        MoveToGeneration(base.indexPath, dir, request.generation, description.generation);
    for (LookUpPhraseRetry& retry : renewed.retries)
        MoveToGeneration(retry.indexPath, dir, request.generation, description.generation);
    for (LookUpStep& planned : renewed.steps) {
        MoveToGeneration(planned.indexPath, dir, request.generation, description.generation);
        planned.knownAbsent = false;  // what the old generation lacked, the new one may hold
    }
    renewed.fileIds = std::move(description.fileIds);
    renewed.generation = std::move(description.generation);
    return renewed;
}
}  // namespace

LookUpStatus LookUpEngine::Run(const LookUpRequest& request, const LookUpSink& sink, std::stop_token stop,
                               const std::function<void()>& step)
{
    if (s_beforeRun)
        s_beforeRun(request);
    m_tree.m_stop = stop;
    m_tree.m_onNodes = step;
    // A generation removed before the look-up began, or while it opened its
    // index file: run once more in the one published since.
    std::optional<LookUpRequest> renewed = InCurrentGeneration(request);
    LookUpStatus status;
    for (bool retried = false;; retried = true) {
        Pass pass{renewed ? *renewed : request, sink, stop, step, {}, 0};
        try {
            status = RunPass(pass);
            if (status.outcome == LookUpOutcome::NoIndex && !retried && pass.delivered == 0) {
                if (std::optional<LookUpRequest> again = InCurrentGeneration(pass.request)) {
                    renewed = std::move(again);
                    continue;
                }
            }
            pass.Flush(true);
        } catch (const StopRequested&) {
            status = {LookUpOutcome::Stopped, {}};
        } catch (const CScanStopped&) {
            status = {LookUpOutcome::Stopped, {}};
        }
        break;
    }
    m_tree.m_stop = {};
    m_tree.m_onNodes = nullptr;
    return status;
}

}  // namespace tabrel
