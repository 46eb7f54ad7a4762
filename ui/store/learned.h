#pragma once

#include <QString>
#include <QtGlobal>

namespace mirvo::store {

inline constexpr int LEARNED_REPETITIONS = 3;

// A word is learned in a language once its progress row there has three repetitions.
// Every count, badge and filter of learned words goes through this rule.
[[nodiscard]] constexpr bool isLearned(qint64 repetitions)
{
    return repetitions >= LEARNED_REPETITIONS;
}

// The same rule in SQL, over a progress row named `p`: "p.repetitions >= 3", and its opposite.
[[nodiscard]] inline const QString& learnedSql()
{
    using namespace Qt::StringLiterals;
    static const QString sql = u"p.repetitions >= %1"_s.arg(LEARNED_REPETITIONS);
    return sql;
}
[[nodiscard]] inline const QString& notLearnedSql()
{
    using namespace Qt::StringLiterals;
    static const QString sql = u"p.repetitions < %1"_s.arg(LEARNED_REPETITIONS);
    return sql;
}

} // namespace mirvo::store
