/*
 * Sends picks and speak requests to the speech service, which runs them on its own thread, and
 * brings the IPA, the samples or a "no engine" notice back to the GUI thread through a shared
 * Relay. Each request reads the voice and rate from the profile when it is made. Results reach the
 * speaker only while it exists, because its destructor cuts the relay. The IPA is posted before
 * synthesis starts, so the status bar updates before the samples are ready.
 */
#include "view/Speaker.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Profile.h"
#include "platform/Speech.h"
#include "platform/UiServices.h"
#include "res/Resources.h"
#include "settings/ProfileKeys.h"
#include "view/AudioSink.h"
#include "view/GuiThreadQueue.h"

namespace tabrel {

namespace {
constexpr char kIdeographicSpace[] = "\xE3\x80\x80";
}  // namespace

// Hands results from the engine's thread to the speaker on the GUI thread,
// unless the speaker has gone by the time they run there.
struct CSpeaker::Relay : std::enable_shared_from_this<Relay> {
    std::mutex mutex;
    CSpeaker* target = nullptr;  // cleared on the GUI thread, where the results run

    void Send(std::function<void(CSpeaker&)> fn)
    {
        // The posted task holds its own reference to the relay, so the relay outlives the speaker;
        // target is read on the GUI thread, so fn never runs on a destroyed speaker.
        CGuiThreadQueue::Instance().Post([relay = shared_from_this(), fn = std::move(fn)] {
            CSpeaker* speaker = nullptr;
            {
                const std::lock_guard lock(relay->mutex);
                speaker = relay->target;
            }
            if (speaker)
                fn(*speaker);
        });
    }
};

CSpeaker::CSpeaker(IUiServices& ui, QObject* parent)
    : QObject(parent), m_ui(ui), m_relay(std::make_shared<Relay>())
{
    // The relay points back to this speaker until the destructor clears it.
    m_relay->target = this;
}

CSpeaker::~CSpeaker()
{
    // Clearing under the mutex means any result still queued finds a null target and is dropped.
    std::lock_guard lock(m_relay->mutex);
    m_relay->target = nullptr;
}

void CSpeaker::SetSink(std::unique_ptr<IAudioSink> sink)
{
    m_pSink = std::move(sink);
}

void CSpeaker::OnPick(const std::string& utf8, const std::string& note)
{
    m_strPickNote = note;
    // A pick is spoken only when the profile value is exactly 1; its IPA is always requested.
    const bool speak = GetProfileInt(profile::kOption, profile::kSpeak, profile::kDefaultSpeak) == 1;
    Request(utf8, true, speak);
}

void CSpeaker::Speak(const std::string& utf8)
{
    Request(utf8, false, true);
}

void CSpeaker::Request(const std::string& utf8, bool showIpa, bool speak)
{
    SpeechOptions options;
    options.voice = std::string(
        NormalizeVoice(GetProfileString(profile::kOption, profile::kVoice, profile::kDefaultVoice)));
    options.rate = GetProfileInt(profile::kOption, profile::kSpeechRate, kDefaultSpeechRate);
    // The text and options are captured by value, because Request returns before the engine runs.
    CSpeechService::Instance().Post([relay = m_relay, text = utf8, options, showIpa, speak](ISpeechEngine& engine) {
        if (!engine.IsAvailable()) {
            relay->Send([](CSpeaker& speaker) { speaker.TellNoEngine(); });
            return;
        }
        // The IPA first: it is quick, and the status bar should not wait for the samples.
        if (showIpa) {
            relay->Send([text, ipa = engine.Ipa(text, options.voice)](CSpeaker& speaker) {
                speaker.ShowIpa(text, ipa);
            });
        }
        if (speak) {
            // Holding the buffer by shared_ptr lets copies of the posted function share one set of
            // samples.
            auto buffer = std::make_shared<const SpeechBuffer>(engine.Synthesize(text, options));
            relay->Send([buffer](CSpeaker& speaker) { speaker.Play(*buffer); });
        }
    });
}

void CSpeaker::ShowIpa(const std::string& text, const std::string& ipa)
{
    if (ipa.empty())
        return;
    m_strShownIpa = text + " /" + ipa + "/";
    // A pick with a note shows "word /IPA/" followed by that note, after the separator.
    m_ui.ShowStatus(m_strPickNote.empty() ? m_strShownIpa : m_strShownIpa + kIdeographicSpace + m_strPickNote);
}

void CSpeaker::Play(const SpeechBuffer& buffer)
{
    // Without a sink from SetSink, the default output is opened at the first play.
    if (!m_pSink)
        m_pSink = std::make_unique<CQtAudioSink>();
    const bool played = m_pSink->Play(buffer);
    emit Played(QString::fromStdString(buffer.text), static_cast<qsizetype>(buffer.samples.size()),
                buffer.sampleRate);
    // Played is emitted even when the sink failed; the no-device notice is shown once per speaker.
    if (!played && !m_bToldNoDevice) {
        m_bToldNoDevice = true;
        // After the pick's IPA, which stays in sight.
        const std::string_view note = res::LoadString(res::IDS_NO_SOUND_OUTPUT);
        m_ui.ShowStatus(m_strShownIpa.empty() ? std::string(note) : m_strShownIpa + kIdeographicSpace + std::string(note));
    }
}

void CSpeaker::TellNoEngine()
{
    if (m_bToldNoEngine)
        return;
    m_bToldNoEngine = true;
    m_ui.ShowStatus(res::LoadString(res::IDS_NO_SPEECH_ENGINE));
}

}  // namespace tabrel
