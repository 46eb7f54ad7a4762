#pragma once

#include <QDateTime>
#include <QString>

namespace mirvo::store {

// Where code that depends on the time reads it; tests put a fixed one in its place.
class Clock
{
public:
    virtual ~Clock() = default;
    // The current local date and time.
    [[nodiscard]] virtual QDateTime now() const;
};

// The process's real clock.
[[nodiscard]] const Clock& systemClock();

// Always answers the time it was given.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime now)
        : m_now(std::move(now))
    { }
    [[nodiscard]] QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};

// The UTC date of `time` as yyyy-MM-dd: the key of the day's activity counters.
[[nodiscard]] QString dayKey(const QDateTime& time);
// The day key of `now` moved back `days` local calendar days.
[[nodiscard]] QString dayKeyBefore(const QDateTime& now, int days);

} // namespace mirvo::store
