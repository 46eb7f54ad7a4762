#include "store/pronunciation.h"

#include <atomic>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSpeak, "mirvo.speak")

namespace mirvo::store {

using namespace Qt::StringLiterals;

namespace {

// Why the online voice failed is worth one line per run, not one per word.
std::atomic_bool fallbackSaid;

} // namespace

SpeechVoice speechVoiceFrom(QStringView stored)
{
    return stored == u"system" ? SpeechVoice::System : SpeechVoice::Online;
}

// The buffer must outlive the player that reads it.
struct PronunciationPlayer::Playback
{
    QBuffer buffer;
    QAudioOutput* output = nullptr;
    QMediaPlayer* player = nullptr;

    ~Playback()
    {
        delete player;
        delete output;
    }
};

PronunciationPlayer::PronunciationPlayer(
    CommandInvoker invoke, VoiceSetting setting, std::unique_ptr<SystemVoice> voice, QObject* parent)
    : QObject(parent)
    , m_invoke(std::move(invoke))
    , m_setting(std::move(setting))
    , m_voice(voice ? std::move(voice) : std::make_unique<TextToSpeechVoice>())
{
    // A word heard seconds late is worse than the system voice now.
    m_budget.setSingleShot(true);
    m_budget.setInterval(std::chrono::milliseconds(2500));
    connect(&m_budget, &QTimer::timeout, this, [this] {
        if (m_waiting == m_calls)
            fallBack(QString(m_waitingWord), u"no answer within %1 ms"_s.arg(m_budget.interval()));
    });
}

PronunciationPlayer::~PronunciationPlayer() = default;

QMediaPlayer* PronunciationPlayer::current() const
{
    return m_playback ? m_playback->player : nullptr;
}

void PronunciationPlayer::stopCurrent()
{
    m_budget.stop();
    m_waiting = 0;
    m_waitingWord.clear();
    if (m_playback) {
        m_playback->player->pause();
        m_playback.reset();
    }
    m_voice->stop();
}

void PronunciationPlayer::fallBack(const QString& word, const QString& reason)
{
    stopCurrent();
    if (!fallbackSaid.exchange(true))
        qCWarning(lcSpeak).noquote() << "[speak] TTS failed:" << reason << "- speaking with the system voice";
    m_voice->say(word);
}

QCoro::Task<> PronunciationPlayer::playPronunciationAsync(QString word)
{
    stopCurrent();
    const quint64 call = ++m_calls;
    const QPointer guard(this);

    const SpeechVoice choice = m_setting ? speechVoiceFrom(co_await m_setting()) : SpeechVoice::Online;
    if (!guard || call != m_calls)
        co_return; // a later word came while the setting was read
    if (choice == SpeechVoice::System) {
        m_voice->say(word);
        co_return;
    }

    m_waiting = call;
    m_waitingWord = word;
    m_budget.start();
    Json args = Json::object();
    args["word"] = word.toStdString();
    const CommandResult result = co_await m_invoke(u"speak_word"_s, std::move(args));
    if (!guard || call != m_calls || m_waiting != call)
        co_return; // gone, a later word is on its way, or the system voice already spoke
    m_budget.stop();
    m_waiting = 0;
    m_waitingWord.clear();
    if (!result || !result.value().is_string() || result.value().get_ref<const std::string&>().empty()) {
        fallBack(word, result ? u"not audio"_s : result.error());
        co_return;
    }

    auto playback = std::make_unique<Playback>();
    playback->buffer.setData(
        QByteArray::fromBase64(QByteArray::fromStdString(result.value().get<std::string>())));
    playback->buffer.open(QIODevice::ReadOnly);
    playback->output = new QAudioOutput;
    playback->player = new QMediaPlayer;
    playback->player->setAudioOutput(playback->output);
    // Audio that cannot be played is a failure of the online voice like any other.
    connect(
        playback->player, &QMediaPlayer::errorOccurred, this,
        [this, call, word](QMediaPlayer::Error, const QString& message) {
            if (call == m_calls && m_playback)
                fallBack(word, message);
        },
        Qt::QueuedConnection);
    playback->player->setSourceDevice(&playback->buffer, QUrl(u"data:audio/mpeg"_s));
    playback->player->play();
    m_playback = std::move(playback);
}

} // namespace mirvo::store
