#pragma once

#include <chrono>
#include <functional>
#include <QCoro/QCoroTask>
#include <QtGlobal>
#include <utility>

namespace mirvo::store {

// A wait, so that timed steps can be tested without waiting real time.
using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
// A uniformly random whole number below `bound` (bound > 0).
using Random = std::function<qint64(qint64 bound)>;

QCoro::Task<> realSleep(std::chrono::milliseconds duration);
[[nodiscard]] qint64 systemRandom(qint64 bound);

// Fisher-Yates: every order is possible.
template <typename List> void shuffle(List& list, const Random& random)
{
    for (qsizetype i = list.size() - 1; i > 0; --i)
        std::swap(list[i], list[random(i + 1)]);
}

} // namespace mirvo::store
