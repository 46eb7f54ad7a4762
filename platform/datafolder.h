#pragma once

#include <QString>

namespace mirvo::platform {

inline constexpr char appIdentifier[] = "com.mirvo.learn-english";
inline constexpr char storeFileName[] = "mirvo.db";

// The per-user folder that holds the store file, named by the app identifier:
// %APPDATA%\<id> on Windows, $XDG_CONFIG_HOME/<id> (default ~/.config/<id>) elsewhere.
[[nodiscard]] QString dataFolder();

// dataFolder(), created when missing. Empty when it cannot be created.
[[nodiscard]] QString ensureDataFolder();

} // namespace mirvo::platform
