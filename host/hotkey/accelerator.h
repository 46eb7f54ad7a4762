#pragma once

#include <optional>
#include <QString>
#include <QStringView>

namespace mirvo::host {

// A stored hotkey: the held modifiers and the key's name ("F8", "Space", "S", "ArrowUp").
struct Accelerator
{
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    QString key;

    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Reads "Ctrl+Alt+Shift+F8": the modifiers in that order, each at most once, then one
// key. The key may itself be "+" ("Ctrl++").
[[nodiscard]] std::optional<Accelerator> parseAccelerator(QStringView text);

// The F-key number of a key name ("F8" gives 8), or 0.
[[nodiscard]] int functionKeyNumber(QStringView key);

} // namespace mirvo::host
