#pragma once

#include <QDateTime>
#include <QString>

namespace mirvo::learning {

struct ReviewState
{
    int repetitions = 0;
    double easeFactor = 2.5;
    int interval = 0; // days

    friend bool operator==(const ReviewState&, const ReviewState&) = default;
};

struct ReviewStep
{
    ReviewState state;
    QString nextReview; // ISO 8601 UTC with milliseconds, e.g. 2026-03-11T10:00:00.000Z
};

// One review of a card rated `quality` (1, 3, 4 or 5) at `now`. The next review falls the
// new interval's number of local calendar days later at the same local clock time.
[[nodiscard]] ReviewStep scheduleReview(int quality, const ReviewState& card, const QDateTime& now);

// The rounding used throughout: to the nearest whole number, halves upwards.
[[nodiscard]] double roundHalfUp(double value);

// `time` in UTC as yyyy-MM-ddTHH:mm:ss.zzzZ.
[[nodiscard]] QString isoUtc(const QDateTime& time);

} // namespace mirvo::learning
