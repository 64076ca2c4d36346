/*
 * Plays a mono 16-bit speech buffer on the default audio output. Play copies the samples into
 * m_bytes, serves them through the in-memory device m_device, and starts a QAudioSink that reads
 * from that device. Stop, which the destructor also runs, stops and frees the sink before closing
 * the device.
 */
#include "view/AudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "platform/Speech.h"

namespace tabrel {

CQtAudioSink::CQtAudioSink() = default;

CQtAudioSink::~CQtAudioSink()
{
    Stop();
}

void CQtAudioSink::Stop()
{
    if (m_pSink) {
        m_pSink->stop();
        m_pSink.reset();
    }
    m_device.close();
}

bool CQtAudioSink::Play(const SpeechBuffer& buffer)
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return false;
    // The old sink is stopped before m_bytes is replaced, because a running sink reads those bytes
    // through m_device. An empty buffer still stops any playback in progress.
    Stop();
    if (buffer.samples.empty() || buffer.sampleRate <= 0)
        return true;  // nothing to hear is no fault of the device
    QAudioFormat format;
    format.setSampleRate(buffer.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The samples are copied, so the caller's buffer need not outlive playback. Each sample is two
    // bytes, matching the Int16 format set above.
    m_bytes = QByteArray(reinterpret_cast<const char*>(buffer.samples.data()),
                         static_cast<qsizetype>(buffer.samples.size() * sizeof(std::int16_t)));
    m_device.setBuffer(&m_bytes);
    m_device.open(QIODevice::ReadOnly);
    m_pSink = std::make_unique<QAudioSink>(output, format);
    m_pSink->start(&m_device);
    // Only OpenError counts as failure. Stop discards the sink and closes the device so nothing
    // stays half open.
    if (m_pSink->error() == QAudio::OpenError) {
        Stop();
        return false;
    }
    return true;
}

}  // namespace tabrel
