#pragma once

#include "store/pagebound.h"

#include <optional>
#include <QtQml/qqmlregistration.h>

namespace mirvo::ui {

// One library card's counts: its words, and those learned in the learner language.
// Loaded when the card is shown and again when the library or the language changes;
// zero until they arrive.
class LibraryCounts : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 libraryId READ libraryId WRITE setLibraryId NOTIFY libraryIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(qint64 words READ words NOTIFY countsChanged)
    Q_PROPERTY(qint64 learned READ learned NOTIFY countsChanged)
    // learned / words * 100, unrounded; 0 without words.
    Q_PROPERTY(double percent READ percent NOTIFY countsChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY countsChanged)
    // Exactly every word learned.
    Q_PROPERTY(bool complete READ complete NOTIFY countsChanged)

public:
    explicit LibraryCounts(QObject* parent = nullptr);
    LibraryCounts(store::PageContext& page, qint64 libraryId, QString language, QObject* parent = nullptr);

    [[nodiscard]] qint64 libraryId() const { return m_libraryId; }
    void setLibraryId(qint64 id);
    [[nodiscard]] const QString& language() const { return m_language; }
    void setLanguage(const QString& language);
    [[nodiscard]] qint64 words() const { return m_words; }
    [[nodiscard]] qint64 learned() const { return m_learned; }
    [[nodiscard]] double percent() const;
    [[nodiscard]] QString percentText() const;
    [[nodiscard]] bool complete() const { return m_words > 0 && m_learned == m_words; }

    QCoro::Task<> refreshAsync();

signals:
    void libraryIdChanged();
    void languageChanged();
    void countsChanged();

protected:
    void start() override;

private:
    void reloadIfStarted();

    qint64 m_libraryId = 0;
    QString m_language;
    qint64 m_words = 0;
    qint64 m_learned = 0;
    int m_loads = 0; // only the latest load sets the counts
};

} // namespace mirvo::ui
