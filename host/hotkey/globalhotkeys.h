#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <QString>

namespace mirvo::host {

// System-wide key combinations, named by their accelerator text ("Ctrl+Alt+Shift+F8").
// The handler runs on the UI thread each time the combination is pressed, whichever
// program has the keyboard focus.
class GlobalHotkeys
{
public:
    using Handler = std::function<void()>;

    GlobalHotkeys();
    ~GlobalHotkeys();
    GlobalHotkeys(const GlobalHotkeys&) = delete;
    GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

    // Fails for a text that names no combination, one the system cannot take (another
    // program holds it) and one already registered here.
    std::expected<void, QString> add(const QString& accelerator, Handler handler);
    std::expected<void, QString> remove(const QString& accelerator);
    [[nodiscard]] bool contains(const QString& accelerator) const;

    // The platform part: grabs keys and reports presses by accelerator text.
    class Native;

private:
    void pressed(const QString& accelerator);

    std::map<QString, Handler> m_handlers;
    std::unique_ptr<Native> m_native;
};

} // namespace mirvo::host
