#pragma once
// Pronunciation for the front end: the IPA of a pick in the status bar and
// the picked word or phrase spoken. The speech service synthesises on its
// own thread; the samples come back through the event queue to the audio
// sink, so the window never waits for the engine.

#include <QObject>

#include <memory>
#include <string>

namespace tabrel {

class IAudioSink;
class IUiServices;
struct SpeechBuffer;

class CSpeaker : public QObject {
    Q_OBJECT
public:
    /// `ui` shows the status-bar texts; it must outlive the speaker.
    explicit CSpeaker(IUiServices& ui, QObject* parent = nullptr);
    ~CSpeaker() override;

    /// Puts `sink` where the speech is played; without one the default
    /// sound output is opened at the first play.
    void SetSink(std::unique_ptr<IAudioSink> sink);

    /// A word or phrase (UTF-8) was picked: once the engine has its IPA the
    /// status bar shows "word /IPA/", and with profile "Option"/"Speak" 1
    /// the pick is spoken too. Returns at once.
    void OnPick(const std::string& utf8, const std::string& note = {});
    /// Speaks `utf8` in the profile's voice ("Option"/"Voice") and rate
    /// ("Option"/"SpeechRate"). Returns at once.
    void Speak(const std::string& utf8);

signals:
    /// The samples of `text` went to the sink.
    void Played(const QString& text, qsizetype samples, int sampleRate);

private:
    struct Relay;
    void Request(const std::string& utf8, bool showIpa, bool speak);
    void ShowIpa(const std::string& text, const std::string& ipa);
    void Play(const SpeechBuffer& buffer);
    void TellNoEngine();

    IUiServices& m_ui;
    std::unique_ptr<IAudioSink> m_pSink;
    std::shared_ptr<Relay> m_relay;  // the way back from the engine's thread; cut when the speaker goes
    std::string m_strShownIpa;       // the last "word /IPA/" shown
    std::string m_strPickNote;       // what the status bar said of the last pick's answer, kept beside its IPA
    bool m_bToldNoDevice = false;    // "no sound output" is said once
    bool m_bToldNoEngine = false;    // "no speech engine" too
};

}  // namespace tabrel
