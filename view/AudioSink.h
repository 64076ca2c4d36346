#pragma once
// Where synthesised speech is heard: the default sound output through Qt
// Multimedia. Tests put a double in its place.

#include <QBuffer>
#include <QByteArray>

#include <memory>

class QAudioSink;

namespace tabrel {

struct SpeechBuffer;

class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    /// Starts playing `buffer` in place of anything still playing and
    /// returns at once; false when there is no device to play it on.
    virtual bool Play(const SpeechBuffer& buffer) = 0;
};

/// The default audio output of Qt Multimedia. A machine without one (a
/// server, a test run) plays nothing and says so by returning false.
class CQtAudioSink : public IAudioSink {
public:
    CQtAudioSink();
    ~CQtAudioSink() override;
    bool Play(const SpeechBuffer& buffer) override;

private:
    void Stop();

    std::unique_ptr<QAudioSink> m_pSink;
    QByteArray m_bytes;  // the samples playing, as the device reads them
    QBuffer m_device;
};

}  // namespace tabrel
