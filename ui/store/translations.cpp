/*
 * Loads a language's translations from the tab-separated level tables built into the program and
 * answers lookups by English text. A lookup fetches the tables through the source function on the
 * first use of a language, folds them into one hash and answers from that hash afterwards. Russian
 * does not reach the tables, because its text comes in with the word itself.
 */
#include "store/translations.h"

#include "store/builtindata.h"

#include <QFile>

namespace mirvo::store {

QList<QList<TranslationEntry>> translationTables(const QString& code)
{
    QList<QList<TranslationEntry>> tables;
    // The code becomes a folder name in the resource path, so one with a slash or a dot gets no
    // tables.
    if (code == u"ru" || code.isEmpty() || code.contains(u'/') || code.contains(u'.'))
        return tables;
    for (const LevelInfo& info : LEVELS) {
        QFile file(QStringLiteral(":/data/translations/") + code + u'/'
            + QString::fromUtf16(info.level).toLower() + QStringLiteral(".tsv"));
        // One missing level drops the whole language, so callers get a table for each level or
        // none.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<TranslationEntry> table;
        bool header = true;
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            if (std::exchange(header, false) && line.startsWith("en\t"))
                continue;
            const qsizetype tab = line.indexOf('\t');
            table.append({QString::fromUtf8(line.left(tab)),
                tab < 0 ? QString() : QString::fromUtf8(line.mid(tab + 1))});
        }
        tables.append(table);
    }
    return tables;
}

std::optional<QString> TranslationLookup::lookupTranslation(const QString& en, const QString& code)
{
    if (code == u"ru")
        return std::nullopt;
    auto map = m_maps.constFind(code);
    if (map == m_maps.constEnd()) {
        const QList<QList<TranslationEntry>> tables = m_source(code);
        if (tables.isEmpty())
            return std::nullopt; // not kept: an empty map is built again next time
        QHash<QString, QString> built;
        // insert replaces, so a text found in two levels keeps the translation from the later one.
        for (const auto& table : tables) {
            for (const TranslationEntry& entry : table)
                built.insert(entry.en, entry.translation);
        }
        map = m_maps.insert(code, std::move(built));
    }
    const auto found = map->constFind(en);
    if (found == map->constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

QString TranslationLookup::displayTranslation(const QString& en, const QString& wordRu, const QString& code)
{
    if (code == u"ru")
        return wordRu;
    return lookupTranslation(en, code).value_or(wordRu);
}

} // namespace mirvo::store
