#include "store/systemvoice.h"

#include <atomic>
#include <QLoggingCategory>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

Q_DECLARE_LOGGING_CATEGORY(lcSpeak)

namespace mirvo::store {

using namespace Qt::StringLiterals;

namespace {

// Said once per run, however many words follow.
void warnOnce(std::atomic_bool& said, const QString& text)
{
    if (!said.exchange(true))
        qCWarning(lcSpeak).noquote() << text;
}

std::atomic_bool noEngineSaid;
std::atomic_bool noEnglishSaid;
std::atomic_bool failureSaid;

} // namespace

qsizetype englishLocaleIndex(const QList<QLocale>& locales)
{
    qsizetype any = -1;
    for (qsizetype i = 0; i < locales.size(); ++i) {
        if (locales[i].language() != QLocale::English)
            continue;
        if (locales[i].territory() == QLocale::UnitedStates)
            return i;
        if (any < 0)
            any = i;
    }
    return any;
}

TextToSpeechVoice::TextToSpeechVoice() = default;
TextToSpeechVoice::~TextToSpeechVoice() = default;

bool TextToSpeechVoice::ensureEngine()
{
    if (m_engine)
        return true;
    if (m_unavailable)
        return false;
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        m_unavailable = true;
        warnOnce(noEngineSaid, u"[speak] no system voice is installed"_s);
        return false;
    }
    // Flite speaks in-process; other engines on Linux go through a daemon.
    const QString name = engines.contains(u"flite"_s) ? u"flite"_s : QString();
    m_engine = std::make_unique<QTextToSpeech>(name);
    QObject::connect(m_engine.get(), &QTextToSpeech::errorOccurred, m_engine.get(),
        [this](QTextToSpeech::ErrorReason reason, const QString& message) {
            warnOnce(failureSaid, u"[speak] system voice failed: "_s + message);
            // A slowed-down word can outrun the audio buffer: say it once more at the normal pace.
            if (reason == QTextToSpeech::ErrorReason::Playback && !m_retried && !m_word.isEmpty()) {
                m_retried = true;
                QTimer::singleShot(0, m_engine.get(), [this] {
                    if (m_word.isEmpty())
                        return; // stopped meanwhile
                    m_engine->setRate(0.0);
                    m_engine->say(m_word);
                });
            }
        });

    QObject::connect(
        m_engine.get(), &QTextToSpeech::stateChanged, m_engine.get(), [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Ready && m_pending && !m_word.isEmpty())
                speakNow();
        });

    const QList<QLocale> locales = m_engine->availableLocales();
    const qsizetype english = englishLocaleIndex(locales);
    if (english < 0) {
        warnOnce(noEnglishSaid, u"[speak] the system voice has no English voice"_s);
    } else {
        // The engine's own voice for the locale: with Qt 6.4's Flite engine some other voices
        // fail to stream when slowed down.
        m_engine->setLocale(locales[english]);
    }
    m_engine->setRate(systemVoiceRate);
    m_engine->setVolume(1.0);
    return true;
}

void TextToSpeechVoice::say(const QString& word)
{
    if (!ensureEngine())
        return;
    m_word = word;
    m_retried = false;
    // Qt 6.4's Flite engine tears its audio output down twice, and may crash, when it is
    // stopped or given a word while it speaks: the newest word waits for the one being said
    // (a word takes well under a second), and words in between are dropped.
    if (m_engine->state() == QTextToSpeech::Speaking) {
        m_pending = true;
        return;
    }
    speakNow();
}

void TextToSpeechVoice::speakNow()
{
    m_pending = false;
    m_engine->setRate(systemVoiceRate);
    m_engine->say(m_word);
}

void TextToSpeechVoice::stop()
{
    // The word being said ends by itself (see say()); nothing waits after it.
    m_word.clear();
    m_pending = false;
}

} // namespace mirvo::store
