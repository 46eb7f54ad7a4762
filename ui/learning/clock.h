#pragma once

#include <QDateTime>

namespace mirvo::learning {

// Where the learning code reads the current time; tests put a fixed one in its place.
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

} // namespace mirvo::learning
