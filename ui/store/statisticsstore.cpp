/*
 * Gathers the figures of the progress screen with six queries, awaited one after another, and
 * copies their rows into one plain structure once all have answered. The language and the first
 * recent day are bound as parameters, while the condition for a learned word is spliced in from
 * learnedSql().
 */
#include "store/statisticsstore.h"

#include "store/learned.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QCoro::Task<StatisticsFigures> fetchStatistics(DatabaseBridge& db, QString language, QString fromDay)
{
    // One pass over the language's progress gives both the total and each library's share.
    const Rows learnedBy = co_await db.select(u"SELECT w.library_id, COUNT(*) as count FROM progress p"
                                              " LEFT JOIN words w ON w.id = p.word_id"
                                              " WHERE p.language = $1 AND %1"
                                              " GROUP BY w.library_id"_s.arg(learnedSql()),
        language);
    // An aggregate without GROUP BY returns one row even for an empty table, which first() below
    // relies on; COALESCE turns the NULL sum into 0.
    const Rows reviews
        = co_await db.select(u"SELECT COALESCE(SUM(words_reviewed), 0) as total FROM daily_activity"_s);
    const Rows recent = co_await db.select(
        u"SELECT date, words_learned, words_reviewed FROM daily_activity WHERE date >= $1 ORDER BY date ASC"_s,
        fromDay);
    const Rows best
        = co_await db.select(u"SELECT COALESCE(MAX(words_learned), 0) as max_learned FROM daily_activity"_s);
    const Rows dates = co_await db.select(u"SELECT date FROM daily_activity ORDER BY date DESC"_s);
    // Counting in a subquery keeps a library without words in the list, with 0.
    const Rows libraries = co_await db.select(
        u"SELECT l.id, l.name, (SELECT COUNT(*) FROM words w WHERE w.library_id = l.id) as words"
        " FROM libraries l ORDER BY l.is_custom ASC, l.id ASC"_s);

    StatisticsFigures figures;
    for (const Row& row : learnedBy) {
        // The LEFT JOIN keeps progress whose word no longer exists; its library_id is NULL and
        // becomes an entry without a library, so it still counts towards the total.
        figures.learnedBy.append(
            {row.isNull(u"library_id") ? std::nullopt : std::optional(row[u"library_id"].toLongLong()),
                row[u"count"].toLongLong()});
    }
    figures.reviews = reviews.first()[u"total"].toLongLong();
    for (const Row& row : recent) {
        figures.recent.append({row[u"date"].toString(), row[u"words_learned"].toLongLong(),
            row[u"words_reviewed"].toLongLong()});
    }
    figures.bestDay = best.first()[u"max_learned"].toLongLong();
    for (const Row& row : dates)
        figures.days.append(row[u"date"].toString());
    for (const Row& row : libraries)
        figures.libraries.append(
            {row[u"id"].toLongLong(), row[u"name"].toString(), row[u"words"].toLongLong()});
    co_return figures;
}

} // namespace mirvo::store
