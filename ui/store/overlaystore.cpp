#include "store/overlaystore.h"

#include "store/learned.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QCoro::Task<std::optional<QVariantMap>> fetchOverlayWord(
    DatabaseBridge& db, qint64 library, QString language, Random random)
{
    const Rows counted
        = co_await db.select(u"SELECT COUNT(*) AS n FROM words WHERE library_id = $1"_s, library);
    const qint64 count = counted.isEmpty() ? 0 : counted.first()[u"n"].toLongLong();
    if (count > overlayDirectDrawLimit) {
        // A word drawn uniformly from the whole library and kept only when unlearned is a
        // uniform draw from the unlearned ones; after a few learned ones, ask for all.
        for (int attempt = 0; attempt < overlayPositionTries; ++attempt) {
            const Rows rows = co_await db.select(
                u"SELECT w.*, p.repetitions AS learned_repetitions FROM words w LEFT JOIN progress p"
                " ON w.id = p.word_id AND p.language = $2 WHERE w.id ="
                " (SELECT id FROM words WHERE library_id = $1 ORDER BY id LIMIT 1 OFFSET $3)"_s,
                library, language, random(count));
            if (rows.isEmpty())
                break; // the library changed meanwhile
            QVariantMap word = rows.first().toMap();
            const QVariant repetitions = word.take(u"learned_repetitions"_s);
            if (!repetitions.isValid() || !isLearned(repetitions.toLongLong()))
                co_return word;
        }
    }
    const Rows rows = co_await db.select(
        u"SELECT w.* FROM words w LEFT JOIN progress p ON w.id = p.word_id"
        " AND p.language = $2 WHERE w.library_id = $1"
        " AND (p.repetitions IS NULL OR %1) ORDER BY RANDOM() LIMIT 1"_s.arg(notLearnedSql()),
        library, language);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first().toMap();
}

} // namespace mirvo::store
