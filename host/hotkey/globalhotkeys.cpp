/*
 * Keeps one handler per accelerator text and leaves the grabbing of keys to Native. A press comes
 * back from Native as the same text, which finds the handler in the map.
 */
#include "hotkey/globalhotkeys.h"

#include "hotkey/accelerator.h"
#include "hotkey/nativehotkeys.h"

namespace mirvo::host {

GlobalHotkeys::GlobalHotkeys()
    : m_native(std::make_unique<Native>([this](const QString& accelerator) { pressed(accelerator); }))
{ }

// Native is a complete type here, which unique_ptr needs to delete it. Being declared last,
// m_native is destroyed before the handlers.
GlobalHotkeys::~GlobalHotkeys() = default;

std::expected<void, QString> GlobalHotkeys::add(const QString& accelerator, Handler handler)
{
    if (m_handlers.contains(accelerator))
        return std::unexpected(QStringLiteral("%1 is already registered").arg(accelerator));
    const std::optional<Accelerator> parsed = parseAccelerator(accelerator);
    if (!parsed)
        return std::unexpected(QStringLiteral("%1 is not a key combination").arg(accelerator));
    if (auto grabbed = m_native->grab(accelerator, *parsed); !grabbed)
        return grabbed;
    // Stored only after the grab succeeded, so a failed add leaves no entry behind and can be
    // tried again.
    m_handlers.emplace(accelerator, std::move(handler));
    return {};
}

std::expected<void, QString> GlobalHotkeys::remove(const QString& accelerator)
{
    if (m_handlers.erase(accelerator) == 0)
        return std::unexpected(QStringLiteral("%1 is not registered").arg(accelerator));
    m_native->release(accelerator);
    return {};
}

bool GlobalHotkeys::contains(const QString& accelerator) const
{
    return m_handlers.contains(accelerator);
}

void GlobalHotkeys::pressed(const QString& accelerator)
{
    const auto it = m_handlers.find(accelerator);
    if (it == m_handlers.end() || !it->second)
        return;
    const Handler handler = it->second; // the handler may remove its own combination
    handler();
}

} // namespace mirvo::host
