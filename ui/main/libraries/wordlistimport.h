#pragma once

#include "main/wordentry/translationservice.h"
#include "store/pagebound.h"
#include "store/settingsstore.h"
#include "store/wordliststore.h"

#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <QVariantList>

class QNetworkAccessManager;

namespace mirvo::ui {

// A word list brought into a custom library from the window: a file (chosen or dropped) or
// pasted text is read off the GUI thread into a preview (encoding, separator, the first rows
// as they will be stored, the counts); confirming stores it in one transaction. Words left
// without a translation are then translated in the background, one by one, when the account
// or OpenRouter is set up.
class WordListImporter : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 libraryId READ libraryId WRITE setLibraryId NOTIFY libraryIdChanged)
    Q_PROPERTY(mirvo::store::SettingsStore* settings MEMBER m_settings NOTIFY settingsChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // Where the list came from: the file's name, or "Pasted list".
    Q_PROPERTY(QString source READ source NOTIFY previewChanged)
    Q_PROPERTY(QString encoding READ encoding NOTIFY previewChanged)
    Q_PROPERTY(QString separator READ separator NOTIFY previewChanged)
    // The first rows as they will be stored: { line, english, translation, transcription }.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY previewChanged)
    Q_PROPERTY(int newCount READ newCount NOTIFY previewChanged)
    Q_PROPERTY(int duplicateCount READ duplicateCount NOTIFY previewChanged)
    Q_PROPERTY(int refusedCount READ refusedCount NOTIFY previewChanged)
    // "12 new words · 2 duplicates skipped · 1 line refused".
    Q_PROPERTY(QString countsText READ countsText NOTIFY previewChanged)
    // The first refused lines, "Line 4: empty English word", one per line.
    Q_PROPERTY(QString refusedText READ refusedText NOTIFY previewChanged)
    // What the last import did, or why nothing was imported (state Failed).
    // Stored words of the total while an import runs, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)
    // The first lines the import refused, as refusedText.
    Q_PROPERTY(QString resultDetails READ resultDetails NOTIFY resultChanged)
    Q_PROPERTY(QString error READ error NOTIFY resultChanged)
    // Words being translated afterwards: tried and translated of the total.
    Q_PROPERTY(bool translating READ translating NOTIFY translationChanged)
    Q_PROPERTY(int translationDone READ translationDone NOTIFY translationChanged)
    Q_PROPERTY(int translatedCount READ translatedCount NOTIFY translationChanged)
    Q_PROPERTY(int translationTotal READ translationTotal NOTIFY translationChanged)
    Q_PROPERTY(QString translationText READ translationText NOTIFY translationChanged)

public:
    enum class State { Idle, Reading, Preview, Importing, Done, Failed };
    Q_ENUM(State)

    explicit WordListImporter(QObject* parent = nullptr);
    explicit WordListImporter(store::PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] qint64 libraryId() const { return m_libraryId; }
    void setLibraryId(qint64 id);
    [[nodiscard]] store::SettingsStore* settings() const { return m_settings; }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] const QString& source() const { return m_source; }
    [[nodiscard]] const QString& encoding() const { return m_plan.encoding; }
    [[nodiscard]] const QString& separator() const { return m_plan.separator; }
    [[nodiscard]] const QVariantList& rows() const { return m_rows; }
    [[nodiscard]] int newCount() const { return int(m_plan.toImport); }
    [[nodiscard]] int duplicateCount() const { return int(m_plan.duplicates); }
    [[nodiscard]] int refusedCount() const { return int(m_plan.refused); }
    [[nodiscard]] QString countsText() const;
    [[nodiscard]] QString refusedText() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] const QString& resultText() const { return m_resultText; }
    [[nodiscard]] const QString& resultDetails() const { return m_resultDetails; }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] bool translating() const { return m_translating; }
    [[nodiscard]] int translationDone() const { return m_translationDone; }
    [[nodiscard]] int translatedCount() const { return m_translated; }
    [[nodiscard]] int translationTotal() const { return m_translationTotal; }
    [[nodiscard]] QString translationText() const;

    // Tests: other origins and another network than the page's.
    void setServices(TranslationServices services) { m_services = std::move(services); }
    void setNetwork(QNetworkAccessManager* network);

    QCoro::Task<> previewFileAsync(QString path);
    QCoro::Task<> previewTextAsync(QString text);
    QCoro::Task<> confirmAsync();
    // Queues stored words without a translation; they are translated one by one through the
    // account or OpenRouter, when either is set up. One failure skips that word; three in a
    // row end the run.
    void translateMissing(QList<store::UntranslatedWord> words);

    // A local file (chosen or dropped); anything else fails with a message.
    Q_INVOKABLE void previewFile(const QUrl& file);
    // The first of the files dropped on the window.
    Q_INVOKABLE void previewDropped(const QList<QUrl>& files);
    Q_INVOKABLE void previewText(const QString& text);
    // Stores the previewed list; only from the preview.
    Q_INVOKABLE void confirm();
    // Back to choosing a list, from a preview, a result or a failure.
    Q_INVOKABLE void reset();

signals:
    void libraryIdChanged();
    void settingsChanged();
    void stateChanged();
    void previewChanged();
    void progressChanged();
    void resultChanged();
    void translationChanged();
    // Words were stored, or translations filled in.
    void wordsChanged();
    // An import stored `count` words.
    void listImported(int count);

protected:
    void start() override { }

private:
    QCoro::Task<> previewAsync(QString source, std::function<store::WordList()> read);
    QCoro::Task<> translateQueuedAsync();
    void setState(State state);
    void fail(const QString& message);
    void clearPreview();
    [[nodiscard]] QString setting(const QString& key) const;

    qint64 m_libraryId = 0;
    QPointer<store::SettingsStore> m_settings;
    State m_state = State::Idle;
    quint64 m_serial = 0; // a newer preview or reset drops the answer of an older one
    QString m_source;
    store::WordList m_list;
    store::WordListPlan m_plan;
    QVariantList m_rows;
    std::shared_ptr<store::WordListProgress> m_progress;
    QTimer m_progressTimer;
    QString m_resultText;
    QString m_resultDetails;
    QString m_error;
    QList<store::UntranslatedWord> m_untranslated; // waiting, in import order
    bool m_translating = false;
    int m_translationDone = 0;
    int m_translated = 0;
    int m_translationTotal = 0;
    QString m_translationStop; // why the last run stopped early
    TranslationServices m_services = TranslationServices::fromBuild();
    QPointer<QNetworkAccessManager> m_network; // none: the page's
};

// "Export" on any library: its words, as the learner language shows them, to a CSV file.
class WordListExporter : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 libraryId MEMBER m_libraryId NOTIFY libraryIdChanged)
    // "Exported to words.csv" or "Export failed", empty before an export.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY messageChanged)

public:
    using PageBound::PageBound;

    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] bool hasFailed() const { return m_failed; }

    QCoro::Task<> exportAsync(QString path);

    // Where the save dialog starts: the library's name as a .csv in the downloads folder.
    Q_INVOKABLE [[nodiscard]] static QUrl exportTarget(const QString& libraryName);
    Q_INVOKABLE void exportTo(const QUrl& file);

signals:
    void libraryIdChanged();
    void messageChanged();

protected:
    void start() override { }

private:
    qint64 m_libraryId = 0;
    QString m_message;
    bool m_failed = false;
};

} // namespace mirvo::ui
