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

// The library list: built-in libraries first, then custom ones, each by id.
class LibraryStore : public PageBound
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
class WordStore : public PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant libraryId READ libraryIdValue WRITE setLibraryIdValue NOTIFY libraryIdChanged)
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
    LoadState m_load{this, true};
};

} // namespace mirvo::store
