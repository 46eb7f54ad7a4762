#pragma once

#include "store/pagecontext.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace mirvo::ui {

// The detail view's word table: every word of one library in id order with its status in
// the learner language, for a ListView. Reloads after each of its own changes.
class LibraryWords : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 libraryId READ libraryId WRITE setLibraryId NOTIFY libraryIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int learnedCount READ learnedCount NOTIFY wordsChanged)
    // "{n} words · {m} learned".
    Q_PROPERTY(QString summary READ summary NOTIFY wordsChanged)

public:
    enum Role { WordIdRole = Qt::UserRole + 1, EnglishRole, TranscriptionRole, TranslationRole, StatusRole };

    struct Word
    {
        qint64 id = 0;
        QString english;
        QString transcription; // "—" when there is none
        QString translation;
        QString status; // "learned", "progress" or "new"
    };

    explicit LibraryWords(QObject* parent = nullptr);
    LibraryWords(store::PageContext& page, qint64 libraryId, QString language, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] qint64 libraryId() const { return m_libraryId; }
    void setLibraryId(qint64 id);
    [[nodiscard]] const QString& language() const { return m_language; }
    void setLanguage(const QString& language);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] int learnedCount() const;
    [[nodiscard]] QString summary() const;
    [[nodiscard]] const QList<Word>& words() const { return m_words; }

    QCoro::Task<> reloadAsync();
    // Its progress rows in every language go with it.
    QCoro::Task<> deleteWordAsync(qint64 wordId);
    // Every language's progress of the library's words; the words become new.
    QCoro::Task<> resetProgressAsync();

    Q_INVOKABLE void reload();
    Q_INVOKABLE void deleteWord(qint64 wordId);
    Q_INVOKABLE void resetProgress();

signals:
    void libraryIdChanged();
    void languageChanged();
    void loadingChanged();
    void wordsChanged();

private:
    store::PageContext& page();
    void reloadLater();

    store::PageContext* m_page = nullptr;
    qint64 m_libraryId = 0;
    QString m_language;
    QList<Word> m_words;
    bool m_loading = true;
    bool m_reloadQueued = false;
    int m_loads = 0;
};

} // namespace mirvo::ui
