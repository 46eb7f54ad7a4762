/*
 * Supplies the real wait and random source that fit Sleep and Random; systemRandom(3) yields 0, 1
 * or 2.
 */
#include "store/pacing.h"

#include <QCoro/QCoroTimer>
#include <QRandomGenerator>

namespace mirvo::store {

QCoro::Task<> realSleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

qint64 systemRandom(qint64 bound)
{
    return QRandomGenerator::global()->bounded(bound);
}

} // namespace mirvo::store
