#include "main/statistics/progressstatistics.h"

#include <QHash>

namespace mirvo::ui {

using namespace Qt::StringLiterals;
using progress::LibraryMastery;

ProgressStatistics::ProgressStatistics(QObject* parent)
    : PageBound(parent)
{ }

ProgressStatistics::ProgressStatistics(
    store::PageContext& page, const learning::Clock& clock, QString language, QObject* parent)
    : PageBound(page, parent)
    , m_clock(&clock)
    , m_language(std::move(language))
{ }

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
    if (std::exchange(m_language, language) == language)
        return;
    emit languageChanged();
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
    const int load = ++m_loads;
    const QString language = m_language;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();

    // One pass over the language's progress gives both the total and each library's share;
    // the rows of a word that is gone count only in the total.
    const store::Rows learnedBy
        = co_await db->select(u"SELECT w.library_id, COUNT(*) as count FROM progress p"
                              " LEFT JOIN words w ON w.id = p.word_id"
                              " WHERE p.language = $1 AND p.repetitions >= 3"
                              " GROUP BY w.library_id"_s,
            language);
    const store::Rows reviews
        = co_await db->select(u"SELECT COALESCE(SUM(words_reviewed), 0) as total FROM daily_activity"_s);
    const store::Rows recent = co_await db->select(
        u"SELECT * FROM daily_activity WHERE date >= date('now', '-90 days') ORDER BY date ASC"_s);
    const store::Rows best
        = co_await db->select(u"SELECT COALESCE(MAX(words_learned), 0) as max_learned FROM daily_activity"_s);
    const store::Rows dates = co_await db->select(u"SELECT date FROM daily_activity ORDER BY date DESC"_s);
    const store::Rows libraryRows = co_await db->select(
        u"SELECT l.id, l.name, l.level, (SELECT COUNT(*) FROM words w WHERE w.library_id = l.id) as words"
        " FROM libraries l ORDER BY l.is_custom ASC, l.id ASC"_s);
    const store::Rows activityDays = co_await db->select(u"SELECT COUNT(*) as count FROM daily_activity"_s);
    if (!guard || load != m_loads)
        co_return;

    qint64 learned = 0;
    QHash<qint64, qint64> learnedIn;
    for (const store::Row& row : learnedBy) {
        learned += row[u"count"].toLongLong();
        if (!row.isNull(u"library_id"))
            learnedIn.insert(row[u"library_id"].toLongLong(), row[u"count"].toLongLong());
    }
    QList<LibraryMastery> libraries;
    libraries.reserve(libraryRows.size());
    for (const store::Row& row : libraryRows) {
        libraries.append(
            {row[u"name"].toString(), learnedIn.value(row[u"id"].toLongLong()), row[u"words"].toLongLong()});
    }

    progress::Totals totals{
        .learned = learned,
        .reviews = reviews.first()[u"total"].toLongLong(),
        .longestStreak = 0,
        .activityDays = activityDays.first()[u"count"].toLongLong(),
        .bestDay = best.first()[u"max_learned"].toLongLong(),
        .finishedLibraries = progress::finishedCount(libraries),
    };
    QStringList dayList;
    dayList.reserve(dates.size());
    for (const store::Row& row : dates)
        dayList.append(row[u"date"].toString());
    const QSet<QString> days(dayList.cbegin(), dayList.cend());
    totals.longestStreak = progress::longestStreak(dayList);

    const QDateTime now = this->now();
    m_totals = totals;
    m_xp = progress::experience(totals.learned, totals.reviews);
    m_level = progress::levelOf(m_xp);
    m_currentStreak = progress::currentStreak(days, now);

    m_libraries.clear();
    for (const LibraryMastery& library : std::as_const(libraries)) {
        m_libraries.append(QVariantMap{{u"name"_s, library.name}, {u"learned"_s, library.learned},
            {u"words"_s, library.words}, {u"percent"_s, progress::masteryPercent(library)}});
    }

    QHash<QString, qint64> values;
    qint64 peak = 1;
    for (const store::Row& row : recent) {
        const qint64 value = row[u"words_learned"].toLongLong() + row[u"words_reviewed"].toLongLong();
        values.insert(row[u"date"].toString(), value);
        peak = std::max(peak, value);
    }
    m_calendar.clear();
    for (const progress::CalendarWeek& week : progress::calendarCells(now)) {
        QVariantList cells;
        for (const progress::CalendarCell& cell : week) {
            cells.append(QVariantMap{{u"key"_s, cell.key},
                {u"level"_s, cell.empty() ? 0 : progress::intensityLevel(values.value(cell.key), peak)},
                {u"today"_s, cell.today}, {u"empty"_s, cell.empty()}});
        }
        m_calendar.append(QVariant(cells));
    }

    m_achievements.clear();
    m_unlockedCount = 0;
    for (const progress::Achievement& achievement : progress::achievements()) {
        const bool unlocked = achievement.unlocked(totals);
        m_unlockedCount += unlocked ? 1 : 0;
        m_achievements.append(
            QVariantMap{{u"title"_s, achievement.title}, {u"description"_s, achievement.description},
                {u"icon"_s, achievement.icon}, {u"colour"_s, achievement.colour}, {u"unlocked"_s, unlocked}});
    }
    emit figuresChanged();
}

} // namespace mirvo::ui
