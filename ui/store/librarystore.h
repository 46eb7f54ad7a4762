#pragma once

#include "store/loadstate.h"
#include "store/pagebound.h"

#include <optional>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::store {

struct LibraryCountFigures
{
    qint64 words = 0;
    qint64 learned = 0; // in the language asked for
};
[[nodiscard]] QCoro::Task<LibraryCountFigures> fetchLibraryCounts(
    DatabaseBridge& db, qint64 libraryId, QString language);

// One word as a library's word table lists it, with its repetitions in one language (0
// without a progress row).
struct ListedWord
{
    qint64 id = 0;
    QString english;
    QString wordRu;
    QString transcription; // empty when there is none
    int repetitions = 0;
};

struct WordListFigures
{
    qint64 words = 0;
    qint64 learned = 0; // in the language asked for
    qint64 lastId = 0; // the highest word id; 0 for an empty library
};

// The word table's reads and writes. Words are listed in id order, so a word added later
// always comes last.
[[nodiscard]] QCoro::Task<WordListFigures> fetchWordListFigures(
    DatabaseBridge& db, qint64 libraryId, QString language);
// Up to `limit` words from position `offset`.
[[nodiscard]] QCoro::Task<QList<ListedWord>> fetchWordPage(
    DatabaseBridge& db, qint64 libraryId, QString language, qint64 offset, qint64 limit);
// The words with an id above `afterId`: those added since a listing that ended there.
[[nodiscard]] QCoro::Task<QList<ListedWord>> fetchWordsAfter(
    DatabaseBridge& db, qint64 libraryId, QString language, qint64 afterId);
// The word and its progress rows in every language, in one transaction.
QCoro::Task<> deleteWordWithProgress(DatabaseBridge& db, qint64 wordId);
// Every language's progress of the library's words; the words become new.
QCoro::Task<> deleteLibraryProgress(DatabaseBridge& db, qint64 libraryId);

// The library list: built-in libraries first, then custom ones, each by id.
class LibraryStore : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList libraries READ libraries NOTIFY librariesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The store's message after a failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit LibraryStore(QObject* parent = nullptr);
    explicit LibraryStore(PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] const QVariantList& libraries() const { return m_libraries; }
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }

    QCoro::Task<> refreshAsync();
    // Adds a custom library; its new id.
    QCoro::Task<qint64> createLibraryAsync(QString name);
    // Only custom libraries are ever deleted; their words and progress go with them.
    QCoro::Task<> deleteLibraryAsync(qint64 id);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE QCoro::QmlTask createLibrary(const QString& name);
    Q_INVOKABLE QCoro::QmlTask deleteLibrary(qint64 id);

signals:
    void librariesChanged();
    void loadingChanged();
    void errorChanged();

protected:
    void start() override;

private:
    QCoro::Task<> fetchAsync();

    QVariantList m_libraries;
    LoadState m_load{this, true};
};

// The words of one library (or of none: then empty, not loading, and adding does nothing).
class WordStore : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant libraryId READ libraryIdValue WRITE setLibraryIdValue NOTIFY libraryIdChanged)
    // False for a store that only adds words for a view listing them on its own: it then
    // loads no list, and a change reloads nothing.
    Q_PROPERTY(bool listsWords READ listsWords WRITE setListsWords NOTIFY listsWordsChanged)
    Q_PROPERTY(QVariantList words READ words NOTIFY wordsChanged)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY wordsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The store's message after a failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit WordStore(QObject* parent = nullptr);
    WordStore(PageContext& page, std::optional<qint64> libraryId, QObject* parent = nullptr);

    [[nodiscard]] std::optional<qint64> libraryId() const { return m_libraryId; }
    void setLibraryId(std::optional<qint64> id) { setLibraryIdValue(id ? QVariant(*id) : QVariant()); }
    [[nodiscard]] const QVariantList& words() const { return m_words; }
    [[nodiscard]] int wordCount() const { return int(m_words.size()); }
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }
    [[nodiscard]] bool listsWords() const { return m_listsWords; }
    void setListsWords(bool lists);

    QCoro::Task<> refreshAsync();
    // An empty transcription is stored as NULL.
    QCoro::Task<> addWordAsync(QString wordEn, QString wordRu, QString transcription);
    QCoro::Task<> deleteWordAsync(qint64 id);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE QCoro::QmlTask addWord(
        const QString& wordEn, const QString& wordRu, const QString& transcription = {});
    Q_INVOKABLE QCoro::QmlTask deleteWord(qint64 id);

signals:
    void libraryIdChanged();
    void listsWordsChanged();
    void wordsChanged();
    void loadingChanged();
    void errorChanged();

protected:
    void start() override;

private:
    QVariant libraryIdValue() const;
    void setLibraryIdValue(const QVariant& id);
    QCoro::Task<> fetchAsync();

    std::optional<qint64> m_libraryId;
    QVariantList m_words;
    bool m_listsWords = true;
    LoadState m_load{this, true};
};

} // namespace mirvo::store
