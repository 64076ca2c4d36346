#include "document/TabrelDoc.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>

#include "document/DictionaryLineReader.h"
#include "document/EditCopy.h"
#include "document/PostingLookAhead.h"
#include "books/EncodingDetector.h"
#include "books/ReaderText.h"
#include "books/TextLineReader.h"
#include "books/Windows1252Text.h"
#include "text/CharClass.h"
#include "index/IndexFiles.h"
#include "index/IndexFormat.h"
#include "index/KeyCache.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/TextEncode.h"
#include "platform/TextFile.h"
#include "platform/UiServices.h"
#include "platform/Utf8Text.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "settings/LastFolder.h"
#include "settings/ProfileKeys.h"

namespace tabrel {

const std::string_view kOpenTextFilter = res::LoadString(res::IDS_OPEN_TEXT_FILTER);
const std::string_view kMsgIndexVersion = res::LoadString(res::IDS_INDEX_VERSION);

CTabrelDoc::CTabrelDoc(IUiServices& ui) : m_ui(ui)
{
    m_bBusy = 0;
    m_strIndexIni = GetIndexIniPath(GetProfileWholeString(profile::kIndex, profile::kDir, ""));
}

CTabrelDoc::~CTabrelDoc() = default;

bool CTabrelDoc::SetWordAndPhrase(std::string_view word, std::string_view phrase)
{
    if (m_bBusy)
        return false;
    // Copied before either buffer is written: a caller may pass the current ones.
    const std::string w(word.substr(0, std::min(word.size(), sizeof m_szWord - 1)));
    const std::string p(phrase.substr(0, std::min(phrase.size(), sizeof m_szPhrase - 1)));
    std::memcpy(m_szWord, w.c_str(), w.size() + 1);
    std::memcpy(m_szPhrase, p.c_str(), p.size() + 1);
    return true;
}

void CTabrelDoc::AddView(IDocView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CTabrelDoc::RemoveView(IDocView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CTabrelDoc::UpdateAllViews()
{
    // A view may go away while another one repaints: call only those still registered.
    const std::vector<IDocView*> views = m_views;
    for (IDocView* view : views) {
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(*this);
    }
    if (m_onStateChanged)
        m_onStateChanged();
}

std::string CTabrelDoc::SerializeResults() const
{
    std::string out;
    for (std::string_view line : m_ResultList) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool CTabrelDoc::SaveResults(const std::string& path) const
{
    return WriteFileAtomically(path, SerializeResults());
}

std::string CTabrelDoc::SerializeText() const
{
    std::string out;
    for (std::string_view line : m_TextList) {
        out += line;
        out += '\n';
    }
    return EncodeCp932Text(out, m_textEncoding);
}

bool CTabrelDoc::SaveText(const std::string& path) const
{
    return WriteFileAtomically(path, SerializeText());
}

std::string CTabrelDoc::GetTitle() const
{
    if (!m_strBookTitle.empty())
        return m_strBookTitle;
    if (m_strTextPath.empty())
        return m_strTitle;
    return std::filesystem::path(m_strTextPath).filename().string();
}

std::optional<FileToOpen> ChooseTextFile(IUiServices& ui)
{
    namespace fs = std::filesystem;

    // The chooser starts in the text directory, else where the last file was chosen.
    const std::string textDir = GetProfileString(profile::kOption, profile::kTextDir, "");
    const fs::path textPath = (fs::path(LastChosenFolder()) / textDir).lexically_normal();
    std::error_code ec;
    const fs::path start = !textDir.empty() && fs::is_directory(textPath, ec) ? textPath : fs::path(LastChosenFolder());

    std::optional<FileToOpen> chosen = ui.ChooseFileToOpen(kOpenTextFilter, start.string());
    if (!chosen)
        return std::nullopt;
    const fs::path full = (start / chosen->path).lexically_normal();  // a typed relative name is in the start folder
    // Without a text directory the next chooser starts in the chosen file's folder.
    if (textDir.empty())
        SetLastChosenFolder(full.parent_path().string());
    chosen->path = full.string();
    return chosen;
}

void CTabrelDoc::ShowCopyDialog(IEditCopyRunner& runner) const
{
    if (m_ResultList.IsEmpty())
        return;  // the command is disabled then; never an empty dialog
    // The dialog works on its own copy of the lines, and the document is not
    // touched again once it runs, so nothing needs to hold the document while
    // the dialog waits for the user.
    const CEditCopy copy(m_ResultList);
    runner.RunEditCopy(copy, m_ui);
}

int CTabrelDoc::OpenTextFile()
{
    const std::optional<FileToOpen> chosen = ChooseTextFile(m_ui);
    if (!chosen)
        return 1;
    const TextLoadOutcome outcome = LoadTextFile(chosen->path, chosen->encoding);
    return outcome == TextLoadOutcome::CannotOpen || outcome == TextLoadOutcome::Refused ? 0 : 1;
}

TextLoadOutcome CTabrelDoc::LoadTextFile(const std::string& path, TextEncoding encoding)
{
    if (BookKindOf(path) != BookKind::Text)
        return LoadBookFile(path);
    CTextLineReader reader;
    if (!reader.Open(path))
        return TextLoadOutcome::CannotOpen;

    m_TextList.Clear();
    m_strTextPath = path;
    m_strBookTitle.clear();
    ++m_nTextSerial;
    const TextReadOutcome read = reader.ReadLines(encoding, m_TextList);
    m_textEncoding = read.encoding;
    const Error& error = read.error;
    const std::size_t replaced = read.replaced;  // "?" written for what UTF-8 could not give
    m_TextList.ComputeMaxLength();
    // Said for this text, and cleared for a text read as it is.
    if (m_textEncoding == TextEncoding::Utf8 && replaced > 0)
        m_ui.ShowStatus(std::string(res::LoadString(res::IDS_TEXT_FROM_UTF8)) +
                        res::FormatString(res::IDS_UTF8_REPLACED, std::to_string(replaced)));
    else
        m_ui.ShowStatus(m_textEncoding == TextEncoding::Utf8          ? res::LoadString(res::IDS_TEXT_FROM_UTF8)
                        : m_textEncoding == TextEncoding::Windows1252 ? res::LoadString(res::IDS_TEXT_FROM_WINDOWS1252)
                                                                      : std::string_view());
    if (error)
        m_ui.MessageBox(res::ErrorText(error));  // the lines read so far stay
    return TextLoadOutcome::Read;
}

CFileIdTable CTabrelDoc::CurrentFileIds() const
{
    return m_FileIds ? *m_FileIds
                     : CFileIdTable::Read(m_strIndexIni.empty() ? GetApplicationProfilePath() : m_strIndexIni);
}

bool CTabrelDoc::BeginLookUp(const LookUpRequest& request)
{
    if (m_bBusy)
        return false;
    m_bBusy = 1;
    ++m_nLookUpSerial;
    if (request.phrase) {
        m_nLookUpFirstLine = m_ResultList.GetCount();
    } else {
        m_ResultList.Clear();
        m_nLookUpFirstLine = 0;
    }
    return true;
}

void CTabrelDoc::AddResultLines(std::vector<std::string>&& lines, bool last)
{
    for (std::string& line : lines)
        m_ResultList.AddTail(std::move(line));
    if (!last)
        UpdateAllViews();  // the last batch is shown by EndLookUp
}

void CTabrelDoc::EndLookUp(const LookUpRequest& request, const LookUpStatus& status)
{
    m_bBusy = 0;
    const bool noIndex = status.outcome == LookUpOutcome::NoIndex || status.outcome == LookUpOutcome::WrongVersion;
    if (request.phrase && noIndex) {
        // A phrase changed nothing, so there is nothing to repaint.
        if (status.outcome == LookUpOutcome::WrongVersion)
            m_ui.MessageBox(kMsgIndexVersion);
        return;
    }
    m_ResultList.ComputeMaxLength();
    UpdateAllViews();  // the old results of a word look-up are gone even when nothing was found
}

LookUpStatus CTabrelDoc::RunLookUp(const LookUpRequest& request)
{
    // A view told of a batch may let go of the document: it stays until this returns.
    const std::shared_ptr<CTabrelDoc> keepAlive = weak_from_this().lock();
    // The scan state is the document's: never two look-ups at once.
    if (!BeginLookUp(request))
        return {LookUpOutcome::Busy, {}};
    LookUpStatus status;
    try {
        status = m_engine.Run(
            request, [this](std::vector<std::string>&& lines, bool last) { AddResultLines(std::move(lines), last); });
    } catch (...) {
        m_bBusy = 0;
        throw;
    }
    EndLookUp(request, status);
    return status;
}

bool CTabrelDoc::StartLookUp(LookUpRequest request, PostFunction post, LookUpDone done)
{
    if (!BeginLookUp(request))
        return false;
    // Not busy after all when the worker cannot be started.
    struct BusyUntilStarted {
        CTabrelDoc& doc;
        bool started = false;
        ~BusyUntilStarted()
        {
            if (!started)
                doc.m_bBusy = 0;
        }
    } busy{*this};
    if (m_worker.joinable())
        m_worker.join();  // the one before has posted its end already: it is returning
    auto shared = std::make_shared<const LookUpRequest>(std::move(request));
    // The batches keep their bounds on the way to the document's thread, a
    // few at a time: the worker waits while that many have not been taken.
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable_any taken;
        int inFlight = 0;
    };
    constexpr int kBatchesInFlight = 16;
    auto mailbox = std::make_shared<Mailbox>();
    const std::weak_ptr<CTabrelDoc> weak = weak_from_this();
    // Whatever ends the look-up, its end is posted, so the document is not
    // left busy: an exception becomes the outcome Failed.
    const auto run = [](const LookUpRequest& asked, const LookUpSink& sink, std::stop_token stop) {
        try {
            LookUpEngine engine;
            return engine.Run(asked, sink, stop);
        } catch (const std::exception& e) {
            return LookUpStatus{LookUpOutcome::Failed, {ErrorCode::None, e.what()}};
        } catch (...) {
            return LookUpStatus{LookUpOutcome::Failed, {ErrorCode::None, "?"}};
        }
    };
    m_worker = std::jthread([shared, mailbox, post = std::move(post), done = std::move(done), weak, run,
                            hold = m_batchHold](std::stop_token stop) {
        // Batches held together until the look-up ends or the hold has passed.
        using Clock = std::chrono::steady_clock;
        auto lastPost = Clock::now();
        std::vector<std::string> held;
        const LookUpStatus status = run(
            *shared,
            [&](std::vector<std::string>&& batch, bool last) {
                if (held.empty())
                    held = std::move(batch);
                else
                    held.insert(held.end(), std::make_move_iterator(batch.begin()),
                                std::make_move_iterator(batch.end()));
                if (!last && Clock::now() - lastPost < hold)
                    return;
                lastPost = Clock::now();
                std::vector<std::string> lines = std::exchange(held, {});
                {
                    std::unique_lock lock(mailbox->mutex);
                    // A stop ends the wait; the engine then ends at its next check.
                    mailbox->taken.wait(lock, stop, [&] { return mailbox->inFlight < kBatchesInFlight; });
                    ++mailbox->inFlight;
                }
                post([weak, mailbox, lines = std::move(lines), last]() mutable {
                    if (const auto doc = weak.lock())
                        doc->AddResultLines(std::move(lines), last);
                    {
                        const std::lock_guard lock(mailbox->mutex);
                        --mailbox->inFlight;
                    }
                    mailbox->taken.notify_one();
                });
            },
            stop);
        post([weak, shared, status, done] {
            if (const auto doc = weak.lock()) {
                doc->EndLookUp(*shared, status);
                if (done)
                    done(*doc, status);
            }
        });
    });
    busy.started = true;
    return true;
}

LookUpStatus CTabrelDoc::LookUpWord(const std::string& word, const std::string& indexPath,
                                    std::size_t indexBufferSize)
{
    return LookUpWord(word, indexPath, {}, indexBufferSize);
}

LookUpStatus CTabrelDoc::LookUpWord(const std::string& word, const std::string& indexPath,
                                    const std::vector<BaseForm>& bases, std::size_t indexBufferSize)
{
    if (m_bBusy)
        return {LookUpOutcome::Busy, {}};
    LookUpRequest request;
    request.key = word;
    request.indexPath = indexPath;
    request.fileIds = CurrentFileIds();
    request.bases = bases;
    request.hideType2 = HidesType2();
    request.indexBufferSize = indexBufferSize;
    return RunLookUp(request);
}

LookUpStatus CTabrelDoc::LookUpPhrase(const std::string& key, const std::string& phrase, const std::string& indexPath,
                                      std::size_t indexBufferSize)
{
    if (m_bBusy)
        return {LookUpOutcome::Busy, {}};
    LookUpRequest request;
    request.key = key;
    request.phrase = phrase;
    request.indexPath = indexPath;
    request.fileIds = CurrentFileIds();
    request.hideType2 = HidesType2();
    request.indexBufferSize = indexBufferSize;
    return RunLookUp(request);
}

}  // namespace tabrel
