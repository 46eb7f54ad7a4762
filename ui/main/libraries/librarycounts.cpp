#include "main/libraries/librarycounts.h"

#include <cmath>

namespace mirvo::ui {

using namespace Qt::StringLiterals;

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
    return QString::number(std::llround(percent())) + u'%';
}

QCoro::Task<> LibraryCounts::refreshAsync()
{
    const int load = ++m_loads;
    const qint64 libraryId = m_libraryId;
    const QString language = m_language;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    const store::Rows words
        = co_await db->select(u"SELECT COUNT(*) as count FROM words WHERE library_id = $1"_s, libraryId);
    const store::Rows learned = co_await db->select(u"SELECT COUNT(*) as count FROM progress p"
                                                    " JOIN words w ON w.id = p.word_id"
                                                    " WHERE w.library_id = $1 AND p.language = $2"
                                                    " AND p.repetitions >= 3"_s,
        libraryId, language);
    if (!guard || load != m_loads)
        co_return;
    m_words = words.first()[u"count"].toLongLong();
    m_learned = learned.first()[u"count"].toLongLong();
    emit countsChanged();
}

} // namespace mirvo::ui
