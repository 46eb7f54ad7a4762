#include "learning/practicesession.h"

namespace mirvo::learning {

PracticeSession::PracticeSession(QObject* parent)
    : QObject(parent)
    , m_sleep(store::realSleep)
    , m_random(store::systemRandom)
{ }

void PracticeSession::setStore(PracticeStore* store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

void PracticeSession::setPhase(const QString& phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

PracticeStore& PracticeSession::practice() const
{
    if (!m_store)
        throw store::DatabaseError(QStringLiteral("no practice store is bound"));
    return *m_store;
}

void PracticeSession::run(QCoro::Task<> step, const char* what)
{
    store::runDetached(std::move(step), QString::fromLatin1(what));
}

QVariant statsValue(const std::optional<PracticeStats>& stats)
{
    if (!stats)
        return {};
    return QVariantMap{{QStringLiteral("total"), stats->total}, {QStringLiteral("learned"), stats->learned},
        {QStringLiteral("due"), stats->due}};
}

} // namespace mirvo::learning
