#pragma once
// Speech and phonemes of English text, synthesised offline by eSpeak NG
// into memory. The engine keeps global state, so every call into it runs on
// one worker thread the service owns, one call at a time, in the order
// asked; callers on any thread wait for their answer or post a task.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tabrel {

/// Synthesised speech: mono 16-bit samples at `sampleRate` per second.
struct SpeechBuffer {
    std::string text;  ///< what was spoken (UTF-8)
    std::vector<std::int16_t> samples;
    int sampleRate = 0;

    /// Length in seconds; 0 without samples.
    double Seconds() const
    {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

/// The voices a learner chooses from.
inline constexpr char kVoiceEnUs[] = "en-us";
inline constexpr char kVoiceEnGb[] = "en-gb";
/// Speaking rate in words per minute, and the range the engine takes.
inline constexpr int kDefaultSpeechRate = 175;
inline constexpr int kMinSpeechRate = 80;
inline constexpr int kMaxSpeechRate = 450;

/// `voice` when it is one of the voices offered (any case), else "en-us".
std::string_view NormalizeVoice(std::string_view voice);

/// How to speak: a voice name (NormalizeVoice) and a rate in words per
/// minute (clamped to the engine's range).
struct SpeechOptions {
    std::string voice = kVoiceEnUs;
    int rate = kDefaultSpeechRate;
};

/// The engine as seen from its own thread: only tasks run by CSpeechService
/// receive one.
class ISpeechEngine {
public:
    virtual ~ISpeechEngine() = default;
    /// Whether the engine started (its data was found).
    virtual bool IsAvailable() const = 0;
    /// The samples of `utf8` spoken with `options`; no samples for an
    /// empty or blank text or without an engine.
    virtual SpeechBuffer Synthesize(std::string_view utf8, const SpeechOptions& options) = 0;
    /// The IPA of `utf8` (UTF-8, stress marks included, words and clauses
    /// separated by one space), "" for a blank text or without an engine.
    virtual std::string Ipa(std::string_view utf8, std::string_view voice) = 0;
};

/// One eSpeak NG engine for the process, on a worker thread of its own
/// started with the first request. Thread-safe.
class CSpeechService {
public:
    /// The process's service.
    static CSpeechService& Instance();

    CSpeechService(const CSpeechService&) = delete;
    CSpeechService& operator=(const CSpeechService&) = delete;

    /// Runs `task` on the engine's thread after every task posted before;
    /// returns at once.
    void Post(std::function<void(ISpeechEngine&)> task);

    // The engine's answers, waited for. Safe from any thread, the engine's
    // own included (where they run at once).
    bool IsAvailable();
    SpeechBuffer Synthesize(std::string_view utf8, const SpeechOptions& options = {});
    std::string Ipa(std::string_view utf8, std::string_view voice = kVoiceEnUs);

private:
    CSpeechService() = default;
    ~CSpeechService();

    void Run(std::stop_token stop);
    template <typename Result>
    Result Ask(std::function<Result(ISpeechEngine&)> question);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::function<void(ISpeechEngine&)>> m_tasks;
    std::thread::id m_workerId;
    ISpeechEngine* m_pEngine = nullptr;  // the engine, while the worker runs; read only there
    std::jthread m_worker;  // started by the first Post; last member, so it stops first
};

/// The IPA of a word or phrase (UTF-8) in `voice`, as the status bar and
/// the notebook's export show it ("take": "tˈeɪk"); "" when the engine
/// cannot start. Waits for the engine's thread.
std::string IpaOf(std::string_view utf8, std::string_view voice = kVoiceEnUs);

}  // namespace tabrel
