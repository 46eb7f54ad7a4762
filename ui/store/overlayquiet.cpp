/*
 * Decides whether the overlay card is hidden and handles the pause behind it. A pause end is
 * computed by pauseEnd, stored as text by storeOverlayPause, and parsed back by readPause for
 * cardQuiet and msUntil.
 */
#include "store/overlayquiet.h"

#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/settingskeys.h"

#include <algorithm>

namespace mirvo::store {

using namespace Qt::StringLiterals;

CardQuiet cardQuiet(const QuietInputs& inputs, const QDateTime& now)
{
    // The end itself is outside the pause: at exactly pausedUntil the full-screen rule applies.
    if (inputs.pausedUntil.isValid() && now < inputs.pausedUntil)
        return CardQuiet::Paused;
    if (inputs.hideForFullScreen && inputs.fullScreenInFront)
        return CardQuiet::FullScreen;
    return CardQuiet::Shown;
}

QDateTime pauseEnd(PauseLength length, const QDateTime& now)
{
    switch (length) {
    case PauseLength::OneHour:
        return now.addSecs(3600);
    case PauseLength::UntilTomorrow:
        break;
    }
    const QDateTime local = now.toLocalTime();
    // Chosen at 23:50, this pause lasts ten minutes, barring a clock change.
    return QDateTime(local.date().addDays(1), QTime(0, 0));
}

QString pauseText(const QDateTime& end)
{
    return end.isValid() ? end.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime readPause(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

int msUntil(const QDateTime& end, const QDateTime& now)
{
    constexpr qint64 day = 24 * 3600 * 1000;
    // Clamping before the cast keeps the value within int: a day is 86,400,000 ms.
    return int(std::clamp<qint64>(now.msecsTo(end), 0, day));
}

QCoro::Task<> storeOverlayPause(DatabaseBridge& db, EventBus& bus, QDateTime end)
{
    const QString key = settingName(SettingKey::OverlayPausedUntil);
    const QString value = pauseText(end);
    co_await db.execute(u"INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)"_s, key, value);
    // A failed write throws above, so listeners hear only of a stored value.
    bus.publish(QString::fromLatin1(events::settingsChanged), {{u"key"_s, key}, {u"value"_s, value}});
}

} // namespace mirvo::store
