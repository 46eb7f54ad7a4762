/*
 * Counts overlapping loads so that loading ends with the last one, and keeps the error text
 * separately.
 */
#include "store/loadstate.h"

#include "store/pagebound.h"

namespace mirvo::store {

QString LoadState::failureMessage(const std::exception_ptr& failure)
{
    return failureText(failure);
}

void LoadState::begin()
{
    // Two overlapping loads take the count through 1, 2, 1, 0, and only the last end clears
    // loading.
    ++m_running;
    if (!std::exchange(m_loading, true))
        emit loadingChanged();
}

void LoadState::end()
{
    if (--m_running == 0 && std::exchange(m_loading, false))
        emit loadingChanged();
}

void LoadState::setError(const QString& error)
{
    if (std::exchange(m_error, error) != error)
        emit errorChanged();
}

LoadState::Load::Load(LoadState& state)
    : m_state(&state)
{
    state.begin();
}

LoadState::Load::~Load()
{
    if (m_state)
        m_state->end();
}

void LoadState::Load::succeed()
{
    if (m_state)
        m_state->setError({});
}

void LoadState::Load::fail(const QString& message)
{
    // An empty error means no failure, so a failure without text needs a substitute.
    if (m_state)
        m_state->setError(message.isEmpty() ? QStringLiteral("unknown failure") : message);
}

} // namespace mirvo::store
