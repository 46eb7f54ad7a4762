/*
 * Declares the platform half that takes keys from the window system and, as a native event filter,
 * turns presses back into accelerator text. The grabs are stored by name and searched by code when
 * an event arrives.
 */
#pragma once

#include "hotkey/accelerator.h"
#include "hotkey/globalhotkeys.h"

#include <expected>
#include <functional>
#include <map>
#include <QAbstractNativeEventFilter>
#include <QString>

namespace mirvo::host {

// The window system's side of GlobalHotkeys (nativehotkeys_linux.cpp, _win.cpp).
class GlobalHotkeys::Native : public QAbstractNativeEventFilter
{
public:
    using Pressed = std::function<void(const QString& accelerator)>;

    explicit Native(Pressed pressed);
    ~Native() override;

    std::expected<void, QString> grab(const QString& name, const Accelerator& accelerator);
    void release(const QString& name);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab
    {
        unsigned code = 0; // X key code or Windows hot-key id
        unsigned modifiers = 0;
    };

    Pressed m_pressed;
    std::map<QString, Grab> m_grabs;
    // Set by the first successful grab, which installs the filter once.
    bool m_filtering = false;
    unsigned m_nextId = 1;
};

} // namespace mirvo::host
