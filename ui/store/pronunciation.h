#pragma once

#include "store/commandcall.h"

#include <QBuffer>
#include <QObject>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace mirvo::store {

// One per page: pronounces a word with audio the host downloads. A new call stops the
// previous playback; failures are only logged.
class PronunciationPlayer : public QObject
{
    Q_OBJECT

public:
    explicit PronunciationPlayer(CommandInvoker invoke, QObject* parent = nullptr);
    ~PronunciationPlayer() override;

    QCoro::Task<> playPronunciation(QString word);

    [[nodiscard]] QMediaPlayer* current() const;

private:
    struct Playback;
    void stopCurrent();

    CommandInvoker m_invoke;
    std::unique_ptr<Playback> m_playback;
};

} // namespace mirvo::store
