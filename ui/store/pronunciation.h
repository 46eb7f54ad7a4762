#pragma once

#include "store/commandcall.h"

#include <memory>
#include <QBuffer>
#include <QObject>

class QAudioOutput;
class QMediaPlayer;

namespace mirvo::store {

// One per page: pronounces a word with audio the host downloads. A new call stops the
// previous playback, and audio that arrives for an earlier call is dropped; failures are
// only logged.
class PronunciationPlayer : public QObject
{
    Q_OBJECT

public:
    explicit PronunciationPlayer(CommandInvoker invoke, QObject* parent = nullptr);
    ~PronunciationPlayer() override;

    QCoro::Task<> playPronunciationAsync(QString word);

    [[nodiscard]] QMediaPlayer* current() const;

private:
    struct Playback;
    void stopCurrent();

    CommandInvoker m_invoke;
    std::unique_ptr<Playback> m_playback;
    quint64 m_calls = 0;
};

} // namespace mirvo::store
