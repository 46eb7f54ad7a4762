/*
 * Runs the add-word form: an edit restarts its direction's timer, and after a quiet pause the text
 * is sent for translation and the answer fills the opposite field. The path is edit, send,
 * translate, finish, with one Direction for each way so both can be in progress at once. Answers
 * may arrive late or out of order, so they are checked against the current text before they are
 * used. Adding a word stores it and then resets the form.
 */
#include "main/wordentry/wordentry.h"

#include "store/settingskeys.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWordEntry, "mirvo.wordentry")

namespace mirvo::ui {

WordEntry::WordEntry(QObject* parent)
    : QObject(parent)
{
    // Single-shot timers restarted on each edit send once, 300 ms after the last keystroke, rather
    // than once per letter.
    for (const Side side : {Side::English, Side::Translation}) {
        QTimer& timer = direction(side).timer;
        timer.setSingleShot(true);
        timer.setInterval(quietTime);
        connect(&timer, &QTimer::timeout, this, [this, side] { send(side); });
    }
}

WordEntry::~WordEntry() = default;

bool WordEntry::canAdd() const
{
    return !m_english.trimmed().isEmpty() && !m_translation.trimmed().isEmpty();
}

QString WordEntry::transcriptionPlaceholder() const
{
    // Either direction counts, because both bring a transcription.
    return m_forward.pending || m_reverse.pending ? u"..."_s : u"IPA"_s;
}

QString WordEntry::translationLabel() const
{
    const QString code = targetLanguage();
    const QString name = promptLanguageName(code);
    // promptLanguageName returns an unknown code unchanged, so equality means there is no name to
    // show.
    return name == code ? u"Translation"_s : name;
}

void WordEntry::setSettings(store::SettingsStore* settings)
{
    if (settings == m_settings)
        return;
    // Otherwise the previous store would go on triggering labelChanged.
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection
            = connect(settings, &store::SettingsStore::settingsChanged, this, &WordEntry::labelChanged);
    emit settingsChanged();
    emit labelChanged();
}

void WordEntry::setWords(store::WordStore* words)
{
    if (words == m_words)
        return;
    m_words = words;
    emit wordsChanged();
}

void WordEntry::setNetwork(QNetworkAccessManager* network)
{
    m_network = network;
}

void WordEntry::editEnglish(const QString& text)
{
    m_english = text;
    edit(Side::English, text);
}

void WordEntry::editTranslation(const QString& text)
{
    m_translation = text;
    edit(Side::Translation, text);
}

void WordEntry::editTranscription(const QString& text)
{
    m_transcription = text;
    emit fieldsChanged();
}

void WordEntry::edit(Side source, const QString& text)
{
    // finish() reads this to decide whether an answer may overwrite English.
    m_lastEdited = source;
    Direction& way = direction(source);
    // Stopped before the early returns below, so no send is left over from the earlier text.
    way.timer.stop();
    if (text.trimmed().isEmpty()) {
        // Emptying English also clears what was derived from it; emptying the translation leaves
        // English as typed.
        if (source == Side::English) {
            m_translation.clear();
            m_transcription.clear();
        } else {
            m_reverseResult.clear();
        }
        emit fieldsChanged();
        setError({});
        setPending(way, false);
        return;
    }
    emit fieldsChanged();
    if (setting(store::settingName(store::SettingKey::AuthToken)).isEmpty()
        && setting(store::settingName(store::SettingKey::OpenRouterApiKey)).isEmpty()) {
        setError(u"Set OpenRouter API key in Settings"_s);
        setPending(way, false); // nothing will be sent for this text
        return;
    }
    // Set while the timer still waits, so the pending state covers the pause as well as the
    // request.
    setPending(way, true);
    setError({});
    way.timer.start();
}

void WordEntry::send(Side source)
{
    const QString text = sourceText(source).trimmed();
    Direction& way = direction(source);
    if (text.isEmpty()) {
        setPending(way, false);
        return;
    }
    // The serial is shared by both directions, but each remembers only its own latest one.
    way.latest = ++m_serial;
    // With target "de" this is "en-de" from the English field and "de-en" from the translation
    // field.
    const QString languages
        = source == Side::English ? u"en-"_s + targetLanguage() : targetLanguage() + u"-en"_s;
    store::runDetached(translate(source, way.latest, text, languages), u"translating"_s);
}

QCoro::Task<> WordEntry::translate(Side source, quint64 serial, QString text, QString languages)
{
    const QPointer guard(this);
    std::optional<TranslationResult> result;
    try {
        // The page's manager outlives this form, and so do the requests in flight.
        QNetworkAccessManager& network
            = m_network ? *m_network : store::PageContext::pageOf(this, m_page).network();
        result = co_await fetchTranslation(network, m_services,
            setting(store::settingName(store::SettingKey::AuthToken)),
            setting(store::settingName(store::SettingKey::OpenRouterApiKey)), text, languages, m_limits);
    } catch (const std::exception& failure) {
        // The exact reason goes to the log only; the empty result makes finish() show a general
        // message.
        qCInfo(lcWordEntry).noquote() << "translation failed:" << QString::fromUtf8(failure.what());
    }
    if (!guard)
        co_return;
    // An answer counts only if its source text is still there: one for "ca" is dropped once the
    // field says "cat". Both sides are trimmed, so a trailing space doesn't discard it.
    if (text == sourceText(source).trimmed())
        finish(source, result ? &*result : nullptr);
    Direction& way = direction(source);
    // An older request must not end the pending state of a newer one, and a running timer means
    // another send is due.
    if (serial == way.latest && !way.timer.isActive())
        setPending(way, false);
}

void WordEntry::finish(Side source, const TranslationResult* result)
{
    if (!result)
        setError(u"Translation failed"_s);
    // A failed forward request empties both derived fields, so they never show the translation of
    // an earlier word.
    if (source == Side::English) {
        m_translation = result ? result->translation : QString();
        m_transcription = result ? result->transcription : QString();
    } else if (result) {
        m_reverseResult = result->translation;
        m_transcription = result->transcription;
        // English is replaced only while the translation was the last field edited, and never by a
        // blank answer. The transcription above is taken either way.
        if (m_lastEdited == Side::Translation && !result->translation.trimmed().isEmpty())
            m_english = result->translation;
    } else {
        m_reverseResult.clear();
    }
    emit fieldsChanged();
}

void WordEntry::add()
{
    store::runDetached(addAsync(), u"adding a word"_s);
}

QCoro::Task<> WordEntry::addAsync()
{
    const QString english = m_english.trimmed();
    const QString translation = m_translation.trimmed();
    // m_adding refuses a second add while the first is being stored, which would otherwise add the
    // word twice.
    if (english.isEmpty() || translation.isEmpty() || !m_words || !m_words->libraryId() || m_adding)
        co_return;
    const QPointer guard(this);
    m_adding = true;
    try {
        co_await m_words->addWordAsync(english, translation, m_transcription.trimmed());
    } catch (...) {
        // Released before rethrowing, so the add can be tried again with the fields intact.
        if (guard)
            m_adding = false;
        throw;
    }
    if (!guard)
        co_return;
    m_adding = false;
    // Emitted with the local copies, before the fields they came from are cleared.
    emit added(english, translation);
    m_english.clear();
    m_translation.clear();
    m_transcription.clear();
    m_reverseResult.clear();
    // A timer still running would otherwise fire for the cleared form. Answers already under way
    // no longer match the empty source text and are ignored.
    m_forward.timer.stop();
    m_reverse.timer.stop();
    emit fieldsChanged();
    setError({});
    setPending(m_forward, false);
    setPending(m_reverse, false);
}

QString WordEntry::setting(const QString& key, const QString& fallback) const
{
    // Without a settings store the fallback is used, so credentials read as empty.
    return m_settings ? m_settings->getSetting(key, fallback) : fallback;
}

QString WordEntry::targetLanguage() const
{
    const QString code = setting(store::settingName(store::SettingKey::TargetLanguage)).trimmed();
    return code.isEmpty() ? u"ru"_s : code;
}

void WordEntry::setPending(Direction& way, bool pending)
{
    // pendingChanged is emitted only on a real change, so callers can set the flag freely.
    if (way.pending == pending)
        return;
    way.pending = pending;
    emit pendingChanged();
}

void WordEntry::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace mirvo::ui
