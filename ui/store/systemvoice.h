#pragma once

#include <memory>
#include <QList>
#include <QLocale>
#include <QString>

class QTextToSpeech;

namespace mirvo::store {

// A voice of this machine: speaks with nothing sent anywhere.
class SystemVoice
{
public:
    virtual ~SystemVoice() = default;
    // Speaks the word, cutting off whatever this voice was saying.
    virtual void say(const QString& word) = 0;
    virtual void stop() = 0;
};

// The locale to speak English in among those an engine offers: US English first, then any
// English; -1 when there is none.
[[nodiscard]] qsizetype englishLocaleIndex(const QList<QLocale>& locales);

// A learner's pace: a little slower than the engine's normal rate.
inline constexpr double systemVoiceRate = -0.15;

// The system voice through Qt's text-to-speech engines (Flite in-process on Linux, SAPI or
// WinRT on Windows). The engine is made for the first word only, so a page that never
// speaks never loads it.
class TextToSpeechVoice final : public SystemVoice
{
public:
    TextToSpeechVoice();
    ~TextToSpeechVoice() override;

    void say(const QString& word) override;
    void stop() override;

    // The engine, once made (for the benchmark's first-sample timing).
    [[nodiscard]] QTextToSpeech* engine() const { return m_engine.get(); }

private:
    bool ensureEngine();
    void speakNow();

    std::unique_ptr<QTextToSpeech> m_engine;
    QString m_word; // being spoken, for one retry after a playback failure
    bool m_retried = false;
    bool m_pending = false; // m_word waits for the word being said
    bool m_unavailable = false;
};

} // namespace mirvo::store
