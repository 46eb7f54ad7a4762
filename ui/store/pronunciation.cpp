#include "store/pronunciation.h"

#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSpeak, "mirvo.speak")

namespace mirvo::store {

using namespace Qt::StringLiterals;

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

PronunciationPlayer::PronunciationPlayer(CommandInvoker invoke, QObject* parent)
    : QObject(parent)
    , m_invoke(std::move(invoke))
{ }

PronunciationPlayer::~PronunciationPlayer() = default;

QMediaPlayer* PronunciationPlayer::current() const
{
    return m_playback ? m_playback->player : nullptr;
}

void PronunciationPlayer::stopCurrent()
{
    if (m_playback) {
        m_playback->player->pause();
        m_playback.reset();
    }
}

QCoro::Task<> PronunciationPlayer::playPronunciationAsync(QString word)
{
    stopCurrent();
    const quint64 call = ++m_calls;
    const QPointer guard(this);
    Json args = Json::object();
    args["word"] = word.toStdString();
    const CommandResult result = co_await m_invoke(u"speak_word"_s, std::move(args));
    if (!guard || call != m_calls)
        co_return; // gone, or a later word is on its way: this audio is stale
    if (!result || !result.value().is_string()) {
        qCWarning(lcSpeak).noquote() << "[speak] TTS failed:" << (result ? u"not audio"_s : result.error());
        co_return;
    }

    auto playback = std::make_unique<Playback>();
    playback->buffer.setData(
        QByteArray::fromBase64(QByteArray::fromStdString(result.value().get<std::string>())));
    playback->buffer.open(QIODevice::ReadOnly);
    playback->output = new QAudioOutput;
    playback->player = new QMediaPlayer;
    playback->player->setAudioOutput(playback->output);
    connect(playback->player, &QMediaPlayer::errorOccurred, this,
        [](QMediaPlayer::Error, const QString& message) {
            qCWarning(lcSpeak).noquote() << "[speak] TTS failed:" << message;
        });
    playback->player->setSourceDevice(&playback->buffer, QUrl(u"data:audio/mpeg"_s));
    playback->player->play();
    m_playback = std::move(playback);
}

} // namespace mirvo::store
