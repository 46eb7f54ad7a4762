#pragma once

#include <optional>
#include <QHash>
#include <QList>
#include <QString>

namespace mirvo::store {

struct TranslationEntry
{
    QString en;
    QString translation;
};

// A language's six built-in tables (A1 ... C2) in order, empty for "ru" (its translations
// live in the libraries) and for codes without tables.
[[nodiscard]] QList<QList<TranslationEntry>> translationTables(const QString& code);

// Built-in translations for one page. A language's map is built on its first lookup and
// kept for the page's life; matching is exact and case-sensitive.
class TranslationLookup
{
public:
    using TableSource = QList<QList<TranslationEntry>> (*)(const QString& code);

    explicit TranslationLookup(TableSource source = &translationTables)
        : m_source(source)
    { }

    // The built-in translation of exactly this English text, or nothing ("ru" always has
    // nothing; an empty translation counts as none).
    [[nodiscard]] std::optional<QString> lookupTranslation(const QString& en, const QString& code);

    // What a word shows in a learner language: word_ru for "ru", else the built-in
    // translation of its English text, else word_ru.
    [[nodiscard]] QString displayTranslation(const QString& en, const QString& wordRu, const QString& code);

private:
    TableSource m_source;
    QHash<QString, QHash<QString, QString>> m_maps;
};

} // namespace mirvo::store
