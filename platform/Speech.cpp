/*
 * Runs the eSpeak NG engine on a single worker thread and hands it requests from any thread. Post
 * queues a task under the mutex and starts the worker on first use. Run builds the engine on that
 * thread and runs the tasks in order. Ask wraps a question in a task, waits for its answer, and
 * runs it directly when the caller is already the worker. Blank text is answered without involving
 * the engine, and during synthesis the callback collects samples through a global pointer.
 */
#include "platform/Speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <future>
#include <strings.h>

namespace tabrel {

namespace {

// Empty text counts as blank, since all_of on an empty range is true.
bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; });
}

// Where the synthesis callback puts the samples; set only on the engine's
// thread for the length of one synthesis.
SpeechBuffer* g_pCollecting = nullptr;

// Appends a block only while a synthesis is collecting; a null or empty block adds nothing.
int CollectSamples(short* wav, int count, espeak_EVENT*)
{
    if (wav && count > 0 && g_pCollecting)
        g_pCollecting->samples.insert(g_pCollecting->samples.end(), wav, wav + count);
    return 0;  // go on
}

// eSpeak NG, started on the thread that makes it and used only there.
class CEspeakEngine : public ISpeechEngine {
public:
    // When either step fails, m_nSampleRate ends at or below zero, so IsAvailable is false and the
    // destructor does not terminate the engine again.
    CEspeakEngine()
    {
        // Without its data the engine would end the process; it reports instead.
        m_nSampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (m_nSampleRate <= 0)
            return;
        espeak_SetSynthCallback(CollectSamples);
        if (!SelectVoice(kVoiceEnUs)) {
            espeak_Terminate();
            m_nSampleRate = 0;
        }
    }
    ~CEspeakEngine() override
    {
        if (IsAvailable())
            espeak_Terminate();
    }
    CEspeakEngine(const CEspeakEngine&) = delete;
    CEspeakEngine& operator=(const CEspeakEngine&) = delete;

    bool IsAvailable() const override { return m_nSampleRate > 0; }

    // The returned buffer always carries the text; when nothing is spoken it has no samples and
    // keeps its default sample rate.
    SpeechBuffer Synthesize(std::string_view utf8, const SpeechOptions& options) override
    {
        SpeechBuffer buffer;
        buffer.text = std::string(utf8);
        if (!IsAvailable() || IsBlank(utf8) || !SelectVoice(NormalizeVoice(options.voice)))
            return buffer;
        buffer.sampleRate = m_nSampleRate;
        const int rate = std::clamp(options.rate, kMinSpeechRate, kMaxSpeechRate);
        if (rate != m_nRate && espeak_SetParameter(espeakRATE, rate, 0) == EE_OK)
            m_nRate = rate;
        // Synchronous output calls CollectSamples inside espeak_Synth on this thread, so the
        // pointer only needs to be set for that call; the size passed includes the terminating
        // null.
        g_pCollecting = &buffer;
        const espeak_ERROR result = espeak_Synth(buffer.text.c_str(), buffer.text.size() + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, nullptr);
        g_pCollecting = nullptr;
        // A failed synthesis returns no samples rather than a partial result.
        if (result != EE_OK)
            buffer.samples.clear();
        return buffer;
    }

    std::string Ipa(std::string_view utf8, std::string_view voice) override
    {
        std::string ipa;
        if (!IsAvailable() || IsBlank(utf8) || !SelectVoice(NormalizeVoice(voice)))
            return ipa;
        const std::string text(utf8);
        const void* rest = text.c_str();
        constexpr int kIpaMode = 0x02;  // IPA as UTF-8, no separators
        // One clause at a time, until the engine says the text has ended.
        while (rest) {
            const char* clause = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, kIpaMode);
            std::string_view part = clause ? std::string_view(clause) : std::string_view();
            while (!part.empty() && (part.front() == ' ' || part.front() == '\n'))
                part.remove_prefix(1);
            while (!part.empty() && (part.back() == ' ' || part.back() == '\n'))
                part.remove_suffix(1);
            if (part.empty())
                continue;
            if (!ipa.empty())
                ipa += ' ';
            ipa += part;
        }
        return ipa;
    }

private:
    bool SelectVoice(std::string_view voice)
    {
        // The engine is only asked again when the requested voice changes; NormalizeVoice limits
        // the names that reach this point.
        if (voice == m_strVoice)
            return true;
        // Chosen by language: the engine's voice files are named otherwise
        // ("en" is British English).
        const std::string name(voice);
        espeak_VOICE wanted{};
        wanted.languages = name.c_str();
        if (espeak_SetVoiceByProperties(&wanted) != EE_OK)
            return false;
        m_strVoice = name;
        m_nRate = -1;  // a new voice starts at its own rate
        return true;
    }

    int m_nSampleRate = 0;
    int m_nRate = -1;
    std::string m_strVoice;
};

}  // namespace

// A case-insensitive match returns the known constant's own spelling; anything else, empty
// included, falls back to kVoiceEnUs.
std::string_view NormalizeVoice(std::string_view voice)
{
    for (std::string_view known : {std::string_view(kVoiceEnUs), std::string_view(kVoiceEnGb)}) {
        if (voice.size() == known.size() && ::strncasecmp(voice.data(), known.data(), known.size()) == 0)
            return known;
    }
    return kVoiceEnUs;
}

CSpeechService& CSpeechService::Instance()
{
    static CSpeechService service;
    return service;
}

// request_stop wakes the worker's wait; tasks still queued are run before Run leaves its loop.
CSpeechService::~CSpeechService()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

void CSpeechService::Post(std::function<void(ISpeechEngine&)> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (!m_worker.joinable()) {
            // The id is stored under the same mutex that Ask reads it under.
            m_worker = std::jthread([this](std::stop_token stop) { Run(stop); });
            m_workerId = m_worker.get_id();
        }
    }
    m_wake.notify_one();
}

void CSpeechService::Run(std::stop_token stop)
{
    // Built here so the engine is created, used and destroyed only on the worker thread.
    CEspeakEngine engine;
    m_pEngine = &engine;
    for (;;) {
        std::function<void(ISpeechEngine&)> task;
        {
            std::unique_lock lock(m_mutex);
            // Once stop is requested, the wait returns true while tasks remain and false when the
            // queue is empty, which drains the queue before exit.
            if (!m_wake.wait(lock, stop, [this] { return !m_tasks.empty(); }))
                break;  // stopped
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task(engine);
    }
    m_pEngine = nullptr;
}

template <typename Result>
Result CSpeechService::Ask(std::function<Result(ISpeechEngine&)> question)
{
    bool onWorker = false;
    {
        std::lock_guard lock(m_mutex);
        onWorker = m_worker.joinable() && std::this_thread::get_id() == m_workerId;
    }
    // Posting from the worker would deadlock, because the worker would block on a future that only
    // it can fulfil.
    if (onWorker)
        return question(*m_pEngine);  // a task asking: it already holds the engine
    std::promise<Result> answer;
    std::future<Result> future = answer.get_future();
    // Capturing locals by reference works because future.get keeps this frame alive until the task
    // has run.
    Post([&](ISpeechEngine& engine) { answer.set_value(question(engine)); });
    return future.get();
}

bool CSpeechService::IsAvailable()
{
    return Ask<bool>([](ISpeechEngine& engine) { return engine.IsAvailable(); });
}

SpeechBuffer CSpeechService::Synthesize(std::string_view utf8, const SpeechOptions& options)
{
    // Sample rate 0 marks a buffer with no samples.
    if (IsBlank(utf8))
        return SpeechBuffer{std::string(utf8), {}, 0};  // nothing to say: the engine is not woken
    return Ask<SpeechBuffer>([&](ISpeechEngine& engine) { return engine.Synthesize(utf8, options); });
}

std::string CSpeechService::Ipa(std::string_view utf8, std::string_view voice)
{
    if (IsBlank(utf8))
        return {};
    return Ask<std::string>([&](ISpeechEngine& engine) { return engine.Ipa(utf8, voice); });
}

std::string IpaOf(std::string_view utf8, std::string_view voice)
{
    return CSpeechService::Instance().Ipa(utf8, voice);
}

}  // namespace tabrel
