/*
 * Answers with the system's local time through one shared, lazily built instance.
 */
#include "learning/clock.h"

namespace mirvo::learning {

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

const Clock& systemClock()
{
    static const Clock clock;
    return clock;
}

} // namespace mirvo::learning
