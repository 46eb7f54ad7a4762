#pragma once

#include <expected>
#include <optional>
#include <QString>
#include <QStringList>

// The operating system's side of the system commands. Every function may block on the
// file system or the OS: call them off the UI thread.
namespace mirvo::host::os {

// Whether the per-user autostart entry exists: the "Mirvo" text value under the Run key on
// Windows; elsewhere $XDG_CONFIG_HOME/autostart/<app id>.desktop as a file that is not
// marked hidden. Where the entry points does not matter.
[[nodiscard]] bool autostartEnabled();

// Writes the autostart entry for `executable` (empty: the running program) or removes it.
// Removing an entry that is not there succeeds.
[[nodiscard]] std::expected<void, QString> setAutostart(bool enabled, const QString& executable);

// Hands `url` unchanged to the desktop's default handler for it and returns once that
// has started.
[[nodiscard]] std::expected<void, QString> openWithDefaultHandler(const QString& url);

// The Steam installation folder, or nothing when Steam is not installed.
[[nodiscard]] std::optional<QString> steamFolder();

// Starts `program` with `arguments` (no shell) and does not wait for it.
[[nodiscard]] std::expected<void, QString> startDetached(
    const QString& program, const QStringList& arguments);

} // namespace mirvo::host::os
