#include "learning/scheduler.h"

#include <cmath>

namespace mirvo::learning {

using namespace Qt::StringLiterals;

namespace {
constexpr double MIN_EASE = 1.3;
constexpr int KNOWN_REPETITIONS = 3;
constexpr int KNOWN_INTERVAL = 36500; // "Know": next look in about a hundred years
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
        next.repetitions = card.repetitions + 1;
        if (card.repetitions == 0)
            next.interval = 1;
        else if (card.repetitions == 1)
            next.interval = 6;
        else
            next.interval = int(roundHalfUp(card.interval * ease));
    }
    next.easeFactor = roundHalfUp(ease * 100) / 100;

    // addDays on local time keeps the wall-clock time across daylight-saving changes.
    const QDateTime due = now.toLocalTime().addDays(next.interval);
    return {next, isoUtc(due)};
}

QString isoUtc(const QDateTime& time)
{
    return time.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s);
}

QString dayKey(const QDateTime& time)
{
    return isoUtc(time).left(10);
}

} // namespace mirvo::learning
