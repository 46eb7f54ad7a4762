/*
 * Supplies the current time through a replaceable Clock and turns times into UTC day keys.
 */
#include "store/clock.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

const Clock& systemClock()
{
    static const Clock clock;
    return clock;
}

QString dayKey(const QDateTime& time)
{
    return time.toUTC().toString(u"yyyy-MM-dd"_s);
}

QString dayKeyBefore(const QDateTime& now, int days)
{
    // Steps calendar days, not 24-hour spans, so a clock change does not shift the hour.
    return dayKey(now.toLocalTime().addDays(-days));
}

} // namespace mirvo::store
