#pragma once

namespace mirvo::learning {

inline constexpr int LEARNED_REPETITIONS = 3;

// A word is learned in a language once its progress row there has three repetitions.
// Every count, badge and filter of learned words goes through this rule.
[[nodiscard]] constexpr bool isLearned(int repetitions)
{
    return repetitions >= LEARNED_REPETITIONS;
}

} // namespace mirvo::learning
