#include "store/pagebound.h"

#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcStore, "mirvo.store")

namespace mirvo::store {

PageBound::PageBound(QObject* parent)
    : QObject(parent)
{
    scheduleStart();
}

PageBound::PageBound(PageContext& page, QObject* parent)
    : QObject(parent)
    , m_page(&page)
{
    scheduleStart();
}

void PageBound::scheduleStart()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            start();
        },
        Qt::QueuedConnection);
}

PageContext& PageBound::page()
{
    if (!m_page)
        m_page = PageContext::of(qmlEngine(this));
    if (!m_page)
        throw DatabaseError(QStringLiteral("not part of a page"));
    return *m_page;
}

} // namespace mirvo::store
