/*
 * Turns the store's word counts into the selection view: mode cards, a progress percentage and the
 * library's name. A new library or language in the store triggers reload(), which starts a
 * detached fetch; its result lands in m_stats, and statsChanged makes the cards and the percentage
 * read it again. choose() enters a mode only if its card is enabled, and back() returns to
 * "select" and reloads. The card table fixes both the display order and the index that the arrow
 * keys move.
 */
#include "learning/practiceoverview.h"

#include "store/numberformat.h"

#include <cmath>

namespace mirvo::learning {

using namespace Qt::StringLiterals;

namespace {

struct ModeCard
{
    const char16_t* mode;
    const char16_t* title;
    const char16_t* description;
    const char16_t* icon;
    const char16_t* badgeSuffix;
    const char16_t* tone; // the colour of the icon tile, the badge and the hover border
};

// m_current indexes this table and modes() follows its order. A new row also needs its own branch
// in badgeCount(), or it will count learned words.
constexpr ModeCard MODE_CARDS[] = {
    {u"flashcard", u"Flashcards", u"Review due cards with SM-2 algorithm.", u"layers", u" DUE", u"warning"},
    {u"quiz", u"Quick Quiz", u"Learn new words with multiple choice.", u"list-checks", u" NEW", u"success"},
    {u"review", u"Review Learned", u"Test words already in your memory.", u"graduation-cap", u" LEARNED",
        u"accent"},
};

// The number a mode's badge counts: due, new (not learned) or learned words.
qint64 badgeCount(QStringView mode, const PracticeStats& stats)
{
    if (mode == u"flashcard")
        return stats.due;
    // With 50 words of which 12 are learned, the badge counts 38.
    if (mode == u"quiz")
        return stats.total - stats.learned;
    return stats.learned;
}

} // namespace

QString libraryNameOf(const QVariantList& libraries, std::optional<qint64> id)
{
    // Rows are searched in list order and the first matching id wins; no id, or an id not in the
    // list, falls through to the dash.
    if (id) {
        for (const QVariant& library : libraries) {
            const QVariantMap row = library.toMap();
            if (row.value(u"id"_s).toLongLong() == *id)
                return row.value(u"name"_s).toString();
        }
    }
    return u"—"_s;
}

PracticeOverview::PracticeOverview(QObject* parent)
    : QObject(parent)
{ }

void PracticeOverview::setStore(PracticeStore* store)
{
    // Binding the same store again would connect its signals twice, and each change would then
    // start two reloads.
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &PracticeStore::libraryIdChanged, this, &PracticeOverview::libraryNameChanged);
        connect(store, &PracticeStore::libraryIdChanged, this, &PracticeOverview::reload);
        connect(store, &PracticeStore::languageChanged, this, &PracticeOverview::reload);
    }
    emit storeChanged();
    emit libraryNameChanged();
    reload();
}

void PracticeOverview::setLibraries(store::LibraryStore* libraries)
{
    if (m_libraries == libraries)
        return;
    if (m_libraries)
        disconnect(m_libraries, nullptr, this, nullptr);
    m_libraries = libraries;
    if (libraries) {
        connect(
            libraries, &store::LibraryStore::librariesChanged, this, &PracticeOverview::libraryNameChanged);
        connect(libraries, &store::LibraryStore::errorChanged, this, &PracticeOverview::errorChanged);
    }
    emit librariesChanged();
    // error() falls back to the library store's message, so swapping that store can change it.
    emit errorChanged();
    emit libraryNameChanged();
}

QString PracticeOverview::libraryName() const
{
    return libraryNameOf(m_libraries ? m_libraries->libraries() : QVariantList(),
        m_store ? m_store->libraryId() : std::nullopt);
}

QString PracticeOverview::progress() const
{
    if (!m_stats || m_stats->total == 0)
        return u"0%"_s;
    // llround rounds halves up here: 1 of 3 gives "33%", while 199 of 200 is 99.5 and already
    // shows "100%".
    const double percent = 100.0 * double(m_stats->learned) / double(m_stats->total);
    return QString::number(std::llround(percent)) + u'%';
}

bool PracticeOverview::enabled(QStringView mode) const
{
    if (!m_stats) // the flashcards stay open while the counts load
        return mode == u"flashcard";
    return badgeCount(mode, *m_stats) > 0;
}

QList<PracticeMode> PracticeOverview::modes() const
{
    QList<PracticeMode> cards;
    for (const ModeCard& card : MODE_CARDS) {
        // Before the counts load, each count is 0 and no card is highlighted, yet the flashcard
        // card is enabled.
        const qint64 count = m_stats ? badgeCount(card.mode, *m_stats) : 0;
        cards.append({
            .mode = QString::fromUtf16(card.mode),
            .title = QString::fromUtf16(card.title),
            .description = QString::fromUtf16(card.description),
            .icon = QString::fromUtf16(card.icon),
            .tone = QString::fromUtf16(card.tone),
            .badge = store::formatCount(count) + QString::fromUtf16(card.badgeSuffix),
            .highlighted = count > 0,
            .enabled = enabled(card.mode),
        });
    }
    return cards;
}

QVariantList PracticeOverview::modesValue() const
{
    QVariantList cards;
    for (const PracticeMode& mode : modes())
        cards.append(QVariant::fromValue(mode));
    return cards;
}

QString PracticeOverview::error() const
{
    // The counts' own failure takes precedence; the library list's message shows only when there
    // is none.
    if (!m_load.error().isEmpty())
        return m_load.error();
    return m_libraries ? m_libraries->error() : QString();
}

QCoro::Task<> PracticeOverview::reloadAsync()
{
    return store::LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> PracticeOverview::fetchAsync()
{
    if (!m_store)
        co_return;
    // Reloads can overlap. If reload 1 is still waiting when a library change starts reload 2,
    // reload 1 finds m_reloads at 2 and drops its outdated counts.
    const int reload = ++m_reloads;
    const QPointer guard(this);
    const PracticeStats stats = co_await m_store->getStatsAsync();
    // The guard is tested first because m_reloads can't be read once this object is gone.
    if (!guard || reload != m_reloads)
        co_return;
    m_stats = stats;
    emit statsChanged();
}

void PracticeOverview::reload()
{
    if (m_libraries && !m_libraries->error().isEmpty())
        m_libraries->refresh();
    store::runDetached(reloadAsync(), u"loading the practice counts"_s);
}

void PracticeOverview::choose(const QString& mode)
{
    // badgeCount() treats an unknown name as "review", so without this check any string could
    // become the mode once there are learned words.
    const bool known
        = std::ranges::any_of(MODE_CARDS, [&mode](const ModeCard& card) { return mode == card.mode; });
    if (known && enabled(mode))
        setMode(mode);
}

void PracticeOverview::back()
{
    // Set directly, since choose() refuses "select", which has no card.
    setMode(u"select"_s);
    reload();
}

bool PracticeOverview::handleKey(int key, int modifiers)
{
    if (m_mode != u"select" || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const int last = int(std::size(MODE_CARDS)) - 1;
    int next = m_current;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        next = std::max(0, m_current - 1); // from none, the first card
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        // From -1 this gives 0, the first card; on the last card it stays there, without wrapping
        // round.
        next = std::min(last, m_current + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // With no current card, -1 would index before the table.
        if (m_current < 0)
            return false;
        const QString mode = QString::fromUtf16(MODE_CARDS[m_current].mode);
        choose(mode);
        // choose() may have refused a disabled card; the key then counts as unused.
        return m_mode == mode;
    }
    default:
        return false;
    }
    if (next != m_current) {
        m_current = next;
        emit currentChanged();
    }
    // An arrow key at either end moves nothing but is still used.
    return true;
}

void PracticeOverview::setMode(const QString& mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

} // namespace mirvo::learning
