#pragma once

#include "main/wordentry/translationservice.h"
#include "store/librarystore.h"
#include "store/settingsstore.h"

#include <memory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;

namespace mirvo::ui {

// The add-word form: English and translation fields that translate each other after a
// pause in typing, a transcription, and adding the word to the open library. Whichever
// field was typed in last is the source: only a translation typed by hand fills English.
class WordEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString english READ english NOTIFY fieldsChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY fieldsChanged)
    Q_PROPERTY(QString transcription READ transcription NOTIFY fieldsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY fieldsChanged)
    // English is being filled from the translation.
    Q_PROPERTY(bool englishPending READ englishPending NOTIFY pendingChanged)
    // The translation is being filled from English.
    Q_PROPERTY(bool translationPending READ translationPending NOTIFY pendingChanged)
    Q_PROPERTY(QString transcriptionPlaceholder READ transcriptionPlaceholder NOTIFY pendingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString translationLabel READ translationLabel NOTIFY labelChanged)
    Q_PROPERTY(mirvo::store::SettingsStore* settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(mirvo::store::WordStore* words READ words WRITE setWords NOTIFY wordsChanged)

public:
    static constexpr std::chrono::milliseconds quietTime{300};

    explicit WordEntry(QObject* parent = nullptr);
    ~WordEntry() override;

    [[nodiscard]] const QString& english() const { return m_english; }
    [[nodiscard]] const QString& translation() const { return m_translation; }
    [[nodiscard]] const QString& transcription() const { return m_transcription; }
    [[nodiscard]] bool canAdd() const;
    [[nodiscard]] bool englishPending() const { return m_reverse.pending; }
    [[nodiscard]] bool translationPending() const { return m_forward.pending; }
    [[nodiscard]] QString transcriptionPlaceholder() const;
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] QString translationLabel() const;
    // What the last translation of the translation field into English gave.
    [[nodiscard]] const QString& reverseResult() const { return m_reverseResult; }

    [[nodiscard]] store::SettingsStore* settings() const { return m_settings; }
    void setSettings(store::SettingsStore* settings);
    [[nodiscard]] store::WordStore* words() const { return m_words; }
    void setWords(store::WordStore* words);

    // Tests: other origins, another network than the page's and other limits.
    void setServices(TranslationServices services) { m_services = std::move(services); }
    void setNetwork(QNetworkAccessManager* network);
    void setLimits(platform::HttpLimits limits) { m_limits = limits; }

    Q_INVOKABLE void editEnglish(const QString& text);
    Q_INVOKABLE void editTranslation(const QString& text);
    Q_INVOKABLE void editTranscription(const QString& text);
    Q_INVOKABLE void add();

    // Stores the word; fields stay as they are when that fails.
    QCoro::Task<> addAsync();

signals:
    void fieldsChanged();
    void pendingChanged();
    void errorChanged();
    void labelChanged();
    void settingsChanged();
    void wordsChanged();
    void added(const QString& english, const QString& translation);

private:
    enum class Side { English, Translation };

    // One direction of translation: its pause timer, its flag and its latest request.
    struct Direction
    {
        QTimer timer;
        bool pending = false;
        quint64 latest = 0;
    };

    [[nodiscard]] QString setting(const QString& key, const QString& fallback = {}) const;
    [[nodiscard]] QString targetLanguage() const;
    [[nodiscard]] Direction& direction(Side source)
    {
        return source == Side::English ? m_forward : m_reverse;
    }
    void edit(Side source, const QString& text);
    void send(Side source);
    QCoro::Task<> translate(Side source, quint64 serial, QString text, QString languages);
    void finish(Side source, const TranslationResult* result);
    void setPending(Direction& direction, bool pending);
    void setError(const QString& error);
    [[nodiscard]] const QString& sourceText(Side source) const
    {
        return source == Side::English ? m_english : m_translation;
    }

    QString m_english;
    QString m_translation;
    QString m_transcription;
    QString m_reverseResult;
    QString m_error;
    Side m_lastEdited = Side::English;
    Direction m_forward;
    Direction m_reverse;
    quint64 m_serial = 0;
    bool m_adding = false;

    QPointer<store::SettingsStore> m_settings;
    QPointer<store::WordStore> m_words;
    QMetaObject::Connection m_settingsConnection;
    TranslationServices m_services = TranslationServices::fromBuild();
    platform::HttpLimits m_limits = translationLimits;
    QPointer<QNetworkAccessManager> m_network; // none: the page's
    store::PageContext* m_page = nullptr;
};

} // namespace mirvo::ui
