#pragma once

#include "store/commandcall.h"
#include "store/systemvoice.h"

#include <chrono>
#include <functional>
#include <memory>
#include <QBuffer>
#include <QObject>
#include <QTimer>

class QAudioOutput;
class QMediaPlayer;

namespace mirvo::store {

// speech_voice: "online" (the default) downloads the word's audio and falls back to the
// system voice when that fails; "system" speaks on this machine only.
enum class SpeechVoice { Online, System };
[[nodiscard]] SpeechVoice speechVoiceFrom(QStringView stored);

// One per page: pronounces a word with audio the host downloads, or with the system voice.
// A new call stops whatever is playing or speaking, and audio that arrives for an earlier
// call is dropped. Any failure of the online voice (no answer in time, an error, something
// that is not audio) speaks the word with the system voice at once; the reason is logged
// once per run, and later words try online again.
class PronunciationPlayer : public QObject
{
    Q_OBJECT

public:
    // The stored speech_voice, read for every word so a change applies at once.
    using VoiceSetting = std::function<QCoro::Task<QString>()>;

    // Without a setting the online voice is used; without a voice, Qt's text-to-speech.
    explicit PronunciationPlayer(CommandInvoker invoke, VoiceSetting setting = {},
        std::unique_ptr<SystemVoice> voice = {}, QObject* parent = nullptr);
    ~PronunciationPlayer() override;

    QCoro::Task<> playPronunciationAsync(QString word);

    [[nodiscard]] QMediaPlayer* current() const;
    // How long the online voice may take before the system voice speaks instead.
    void setOnlineBudget(std::chrono::milliseconds budget) { m_budget.setInterval(budget); }

private:
    struct Playback;
    void stopCurrent();
    void fallBack(const QString& word, const QString& reason);

    CommandInvoker m_invoke;
    VoiceSetting m_setting;
    std::unique_ptr<SystemVoice> m_voice;
    std::unique_ptr<Playback> m_playback;
    QTimer m_budget;
    QString m_waitingWord; // the word whose online audio is awaited, until the budget ends
    quint64 m_calls = 0;
    quint64 m_waiting = 0; // the call whose online answer is still awaited, or 0
};

} // namespace mirvo::store
