#pragma once

#include "store/librarystore.h"
#include "store/loadstate.h"
#include "store/pagecontext.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mirvo::ui {

// The detail view's word table: the words of one library in id order with their status in
// the learner language, for a ListView. The counts come with each load, the rows only in
// pages around the ones a view shows (see showRows); a row not loaded yet reads as empty,
// with word id 0. A deleted or added word changes the rows in place.
class LibraryWords : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 libraryId READ libraryId WRITE setLibraryId NOTIFY libraryIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The store's message after a failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int count READ count NOTIFY wordsChanged)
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

    // Rows loaded on each side of those shown.
    static constexpr int margin = 150;

    explicit LibraryWords(QObject* parent = nullptr);
    LibraryWords(store::PageContext& page, qint64 libraryId, QString language, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] static QHash<int, QByteArray> roles();

    [[nodiscard]] qint64 libraryId() const { return m_libraryId; }
    void setLibraryId(qint64 id);
    [[nodiscard]] const QString& language() const { return m_language; }
    void setLanguage(const QString& language);
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }
    [[nodiscard]] int count() const { return m_total; }
    [[nodiscard]] int learnedCount() const { return m_learned; }
    [[nodiscard]] QString summary() const;
    // The word at `row`; an empty one while its page is not loaded.
    [[nodiscard]] Word word(int row) const;
    [[nodiscard]] bool isLoaded(int row) const;

    // The rows a view shows: they are loaded, with a margin around them, unless the rows
    // loaded already reach half a margin beyond them.
    void showRows(int first, int count);

    // The counts and the page around the rows shown.
    QCoro::Task<> reloadAsync();
    // Its progress rows in every language go with it.
    QCoro::Task<> deleteWordAsync(qint64 wordId);
    // Every language's progress of the library's words; the words become new.
    QCoro::Task<> resetProgressAsync();
    // Appends the words added to the library since the last load.
    QCoro::Task<> loadAddedAsync();

    Q_INVOKABLE void reload();
    Q_INVOKABLE void deleteWord(qint64 wordId);
    Q_INVOKABLE void resetProgress();
    Q_INVOKABLE void loadAdded();

signals:
    void libraryIdChanged();
    void languageChanged();
    void loadingChanged();
    void errorChanged();
    void wordsChanged();

private:
    store::PageContext& page();
    void reloadLater();
    QCoro::Task<> fetchAsync();
    // Loads the page around the rows shown until the loaded rows cover them.
    QCoro::Task<> fetchShownAsync();
    void fetchShownLater();
    [[nodiscard]] bool coversShown(int slack) const;
    [[nodiscard]] QList<Word> toWords(const QList<store::ListedWord>& listed);

    store::PageContext* m_page = nullptr;
    qint64 m_libraryId = 0;
    QString m_language;
    int m_total = 0;
    int m_learned = 0;
    qint64 m_lastId = 0;
    // The loaded rows: m_loaded holds rows m_loadedFirst onwards.
    int m_loadedFirst = 0;
    QList<Word> m_loaded;
    int m_shownFirst = 0;
    int m_shownCount = 0;
    store::LoadState m_load{this, true};
    bool m_reloadQueued = false;
    bool m_reloading = false;
    bool m_fetchingShown = false;
    int m_loads = 0;
    // Counts the changes applied to the rows; a page read before one is stale.
    quint64 m_changes = 0;
};

// The rows of a LibraryWords that a table shows: up to `size` rows from row `first`, so
// that a library of any size builds only a screenful of rows, and loads only the pages
// around them. Each row of the window keeps
// its place while the words change under it (a reload, a delete, an addition): the row
// there is shown again with what is now at that position.
class WordWindow : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::ui::LibraryWords* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int first READ first WRITE setFirst NOTIFY firstChanged)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)
    // The rows of the whole list.
    Q_PROPERTY(int total READ total NOTIFY totalChanged)

public:
    // The source's roles, and the row's position in the whole list.
    static constexpr int PositionRole = LibraryWords::StatusRole + 1;

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] LibraryWords* source() const { return m_source; }
    void setSource(LibraryWords* source);
    [[nodiscard]] int first() const { return m_first; }
    void setFirst(int first);
    [[nodiscard]] int size() const { return m_size; }
    void setSize(int size);
    [[nodiscard]] int total() const { return m_source ? m_source->rowCount() : 0; }

signals:
    void sourceChanged();
    void firstChanged();
    void sizeChanged();
    void totalChanged();

private:
    // Brings the window's rows in line with the source and its bounds.
    void sync();

    QPointer<LibraryWords> m_source;
    int m_first = 0;
    int m_size = 0;
    int m_shown = 0;
    int m_total = 0;
};

} // namespace mirvo::ui
