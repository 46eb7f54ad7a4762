/*
 * Takes a library from a name to a filled list. createAsync stores the library, hands its id to
 * the word store and moves on to the words step; later calls record what was stored, and doneText
 * adds those up.
 */
#include "main/libraries/librarycreation.h"

namespace mirvo::ui {

using namespace Qt::StringLiterals;

QString LibraryCreation::doneText() const
{
    return u"Done (%1 words added)"_s.arg(m_added.size() + m_imported);
}

bool LibraryCreation::acceptsName(const QString& text)
{
    return !text.trimmed().isEmpty();
}

QCoro::Task<> LibraryCreation::createAsync(QString text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || m_step != u"name" || m_creating || !m_libraries)
        co_return;
    // Set before the first suspension, so a second call made while the library is being stored
    // returns at the check above.
    m_creating = true;
    const QPointer guard(this);
    qint64 id = 0;
    try {
        id = co_await m_libraries->createLibraryAsync(name);
    } catch (...) {
        // Cleared on failure too, or the name could not be tried again.
        if (guard)
            m_creating = false;
        throw;
    }
    if (!guard)
        co_return;
    m_creating = false;
    m_name = name;
    m_libraryId = id;
    if (m_words)
        m_words->setLibraryId(id);
    m_step = u"words"_s;
    emit stepChanged();
}

void LibraryCreation::create(const QString& text)
{
    store::runDetached(createAsync(text), u"creating a library"_s);
}

void LibraryCreation::recordAdded(const QString& english, const QString& translation)
{
    m_added.append(QVariantMap{{u"english"_s, english}, {u"translation"_s, translation}});
    emit addedChanged();
}

void LibraryCreation::recordImported(int count)
{
    m_imported += count;
    emit addedChanged();
}

} // namespace mirvo::ui
