/*
 * Loads the learner's figures from the store in a coroutine, has the pure progress rules turn them
 * into one screen, and copies that screen into the fields the QML properties read. Starting,
 * refreshing and changing the language after the start each ask for a load. A running number
 * shared by the loads lets a newer one overtake an older one.
 */
#include "main/statistics/progressstatistics.h"

namespace mirvo::ui {

using progress::LibraryMastery;

ProgressStatistics::ProgressStatistics(QObject* parent)
    : PageBound(parent)
{ }

ProgressStatistics::ProgressStatistics(
    store::PageContext& page, const store::Clock& clock, QString language, QObject* parent)
    : PageBound(page, parent)
    , m_clock(&clock)
    , m_language(std::move(language))
{ }

// Without a clock, as after the parent-only constructor, the system's local time is used.
QDateTime ProgressStatistics::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}

void ProgressStatistics::start()
{
    store::loadInBackground(this);
}

void ProgressStatistics::setLanguage(const QString& language)
{
    // The new language is stored and the old one compared, so setting the same value again neither
    // signals nor loads.
    if (std::exchange(m_language, language) == language)
        return;
    emit languageChanged();
    // Before the start the language is only kept; the first load reads it.
    if (started())
        store::loadInBackground(this);
}

void ProgressStatistics::refresh()
{
    store::loadInBackground(this);
}

QCoro::Task<> ProgressStatistics::refreshAsync()
{
    return store::LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> ProgressStatistics::fetchAsync()
{
    // If load 1 still waits when load 2 begins, m_loads is 2 and load 1 is dropped below.
    const int load = ++m_loads;
    const QString language = m_language;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    // Taken once, so the queried range and the calendar agree even when midnight passes during the
    // query.
    const QDateTime now = this->now();
    const store::StatisticsFigures figures
        = co_await store::fetchStatistics(*db, language, progress::firstRecentDay(now));
    // The guard is tested first because m_loads belongs to an object that may be gone.
    if (!guard || load != m_loads)
        co_return;
    publish(progress::screenOf(figures, now));
}

void ProgressStatistics::publish(const progress::Screen& screen)
{
    m_totals = screen.totals;
    m_xp = screen.xp;
    m_level = screen.level;
    m_currentStreak = screen.currentStreak;

    m_libraries.clear();
    for (const LibraryMastery& library : screen.libraries)
        m_libraries.append({library.name, library.learned, library.words, progress::masteryPercent(library)});

    m_calendar.clear();
    for (const progress::ActivityWeek& week : screen.calendar) {
        ActivityColumn days;
        for (const progress::CalendarDay& day : week)
            days.append({day.cell.key, day.level, day.cell.today});
        m_calendar.append(days);
    }

    m_achievements.clear();
    m_unlockedCount = screen.unlockedCount;
    // The unlocked flags follow the order of achievements(), so one index serves both.
    for (std::size_t i = 0; i < progress::achievements().size(); ++i) {
        const progress::Achievement& achievement = progress::achievements()[i];
        m_achievements.append({achievement.title, achievement.description, achievement.icon,
            achievement.colour, screen.unlocked[i]});
    }
    // Signalled once after the last field is set, so bindings never read a mix of old and new
    // figures.
    emit figuresChanged();
}

namespace {

template <typename T> QVariantList variantsOf(const QList<T>& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T& value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

} // namespace

QVariantList ProgressStatistics::librariesValue() const
{
    return variantsOf(m_libraries);
}

QVariantList ProgressStatistics::calendarValue() const
{
    QVariantList weeks;
    // Wrapped in a QVariant because appending a bare QVariantList would splice its days in, giving
    // 91 entries rather than 13 weeks.
    for (const ActivityColumn& week : m_calendar)
        weeks.append(QVariant(variantsOf(week)));
    return weeks;
}

QVariantList ProgressStatistics::achievementsValue() const
{
    return variantsOf(m_achievements);
}

} // namespace mirvo::ui
