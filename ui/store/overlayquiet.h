#pragma once

#include "store/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace mirvo::store {

class DatabaseBridge;
class EventBus;

// Why the overlay card is out of sight, if it is.
enum class CardQuiet { Shown, FullScreen, Paused };

struct QuietInputs
{
    bool hideForFullScreen = true; // the overlay_quiet_fullscreen setting
    bool fullScreenInFront = false; // on the card's monitor
    QDateTime pausedUntil; // invalid: no pause
};

// A pause that has not ended at `now` wins over the full-screen rule.
[[nodiscard]] CardQuiet cardQuiet(const QuietInputs& inputs, const QDateTime& now);

enum class PauseLength { OneHour, UntilTomorrow };

// When a pause chosen at `now` ends: an hour later, or local midnight at the start of the
// next calendar day.
[[nodiscard]] QDateTime pauseEnd(PauseLength length, const QDateTime& now);

// The stored text of a pause end (ISO 8601 UTC with ms) and back; an empty or unreadable
// text is no pause.
[[nodiscard]] QString pauseText(const QDateTime& end);
[[nodiscard]] QDateTime readPause(const QString& text);

// Milliseconds from `now` until `end` for a timer: 0 when it has passed, at most a day
// (the timer is set again when it fires).
[[nodiscard]] int msUntil(const QDateTime& end, const QDateTime& now);

// Stores the pause end (an invalid one ends the pause) and tells every page.
QCoro::Task<> storeOverlayPause(DatabaseBridge& db, EventBus& bus, QDateTime end);

} // namespace mirvo::store
