/*
 * Runs a practice mode's steps as background coroutines and tracks their loading state and error
 * in m_steps. A card load also passes through failingToError(), which turns the phase to Error,
 * and is remembered so that retry() can start it again.
 */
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

bool PracticeSession::handleKey(int key, int modifiers)
{
    if (!isPlain(modifiers) || key != Qt::Key_Escape)
        return false;
    emit leaveRequested();
    return true;
}

std::optional<int> PracticeSession::digitIndex(int key, int count)
{
    // The digit keys have consecutive codes: with four items, 4 gives 3, while 5 gives 4 and is
    // refused, as is 0, which gives -1.
    const int index = key - Qt::Key_1;
    if (index < 0 || index >= std::min(count, 9))
        return std::nullopt;
    return index;
}

bool PracticeSession::isPlain(int modifiers)
{
    return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool PracticeSession::isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void PracticeSession::setPhase(Phase phase)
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
    store::runDetached(store::LoadState::track(m_steps, std::move(step)), QString::fromLatin1(what));
}

void PracticeSession::load(std::function<QCoro::Task<>()> step, const char* what)
{
    // Stored before it is called: a coroutine lambda reads its captures from the closure, which
    // must outlive the run.
    m_retry = std::move(step);
    m_retryWhat = what;
    run(failingToError(m_retry()), what);
}

QCoro::Task<> PracticeSession::failingToError(QCoro::Task<> step)
{
    const QPointer guard(this);
    try {
        co_await std::move(step);
    } catch (...) {
        if (guard)
            setPhase(Phase::Error);
        // Rethrown so that the tracking around this step still records the message.
        throw;
    }
}

void PracticeSession::retry()
{
    if (m_phase == Phase::Error && m_retry)
        load(m_retry, m_retryWhat);
}

} // namespace mirvo::learning
