#include "learning/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvo::learning {

using namespace Qt::StringLiterals;

namespace {
constexpr double MIN_EASE = 1.3;
constexpr int KNOWN_REPETITIONS = 3;
constexpr int KNOWN_INTERVAL = 36500; // "Know": next look in about a hundred years
// A stored row can hold any number a backup file carried; a longer interval is cut to this
// (about a thousand years), so every result is a day count and a date.
constexpr double MAX_INTERVAL = 10.0 * KNOWN_INTERVAL;

int boundedInterval(double days)
{
    if (std::isnan(days))
        return 1;
    return int(std::clamp(days, 1.0, MAX_INTERVAL));
}
} // namespace

double roundHalfUp(double value)
{
    // value - floor(value) is exact, unlike floor(value + 0.5), which rounds
    // 0.49999999999999994 up.
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

ReviewStep scheduleReview(int quality, const ReviewState& card, const QDateTime& now)
{
    const double q = quality;
    double ease = card.easeFactor + (0.1 - (5 - q) * (0.08 + (5 - q) * 0.02));
    if (ease < MIN_EASE)
        ease = MIN_EASE;

    ReviewState next;
    if (quality < 3) {
        next.repetitions = 0;
        next.interval = 1;
    } else if (quality == 5) {
        next.repetitions = KNOWN_REPETITIONS;
        next.interval = KNOWN_INTERVAL;
    } else {
        next.repetitions
            = card.repetitions < std::numeric_limits<int>::max() ? card.repetitions + 1 : card.repetitions;
        if (card.repetitions == 0)
            next.interval = 1;
        else if (card.repetitions == 1)
            next.interval = 6;
        else
            next.interval = boundedInterval(roundHalfUp(card.interval * ease));
    }
    const double hundredths = ease * 100;
    next.easeFactor = std::isfinite(hundredths) ? roundHalfUp(hundredths) / 100 : ease;

    // addDays on local time keeps the wall-clock time across daylight-saving changes.
    const QDateTime due = now.toLocalTime().addDays(next.interval);
    return {next, isoUtc(due)};
}

QString isoUtc(const QDateTime& time)
{
    return time.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s);
}

} // namespace mirvo::learning
