/*
 * Keeps one library's word and learned figures, loading them in the background once the card has
 * started and again after a real change of library or language. refreshAsync numbers each load, so
 * of several overlapping ones only the newest writes the figures.
 */
#include "main/libraries/librarycounts.h"

#include "store/librarystore.h"

#include <cmath>

namespace mirvo::ui {

LibraryCounts::LibraryCounts(QObject* parent)
    : PageBound(parent)
{ }

LibraryCounts::LibraryCounts(store::PageContext& page, qint64 libraryId, QString language, QObject* parent)
    : PageBound(page, parent)
    , m_libraryId(libraryId)
    , m_language(std::move(language))
{ }

void LibraryCounts::start()
{
    store::loadInBackground(this);
}

void LibraryCounts::setLibraryId(qint64 id)
{
    if (std::exchange(m_libraryId, id) == id)
        return;
    emit libraryIdChanged();
    reloadIfStarted();
}

void LibraryCounts::setLanguage(const QString& language)
{
    if (std::exchange(m_language, language) == language)
        return;
    emit languageChanged();
    reloadIfStarted();
}

void LibraryCounts::reloadIfStarted()
{
    if (started())
        store::loadInBackground(this);
}

double LibraryCounts::percent() const
{
    return m_words > 0 ? 100.0 * double(m_learned) / double(m_words) : 0.0;
}

QString LibraryCounts::percentText() const
{
    // Rounding can show 100% before every word is learned: 199 of 200 is 99.5, which becomes
    // "100%" while complete() is still false.
    return QString::number(std::llround(percent())) + u'%';
}

QCoro::Task<> LibraryCounts::refreshAsync()
{
    const int load = ++m_loads;
    const qint64 libraryId = m_libraryId;
    const QString language = m_language;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    const store::LibraryCountFigures counts = co_await store::fetchLibraryCounts(*db, libraryId, language);
    // The guard is tested first, since m_loads cannot be read once the object is gone.
    if (!guard || load != m_loads)
        co_return;
    m_words = counts.words;
    m_learned = counts.learned;
    emit countsChanged();
}

} // namespace mirvo::ui
