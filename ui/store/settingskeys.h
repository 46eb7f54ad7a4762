#pragma once

#include <array>
#include <QString>
#include <QStringView>

namespace mirvo::store {

struct SettingDefault
{
    const char16_t* key;
    const char16_t* value;
};

// The keys in the order they are first inserted, with their defaults.
inline constexpr std::array<SettingDefault, 18> DEFAULT_SETTINGS{{
    {u"overlay_interval", u"10000"},
    {u"overlay_enabled", u"true"},
    {u"overlay_position", u"top-right"},
    {u"overlay_theme", u"dark"},
    {u"overlay_font_size", u"20"},
    {u"overlay_opacity", u"85"},
    {u"overlay_radius", u"14"},
    {u"active_library_id", u"1"},
    {u"openrouter_api_key", u""},
    {u"auth_token", u""},
    {u"auth_email", u""},
    {u"app_font", u"Montserrat"},
    {u"overlay_width", u"200"},
    {u"overlay_height", u"200"},
    {u"target_language", u"ru"},
    {u"overlay_auto_speak", u"false"},
    {u"speak_hotkey", u""},
    {u"speech_voice", u"online"},
}};

// What "Reset" writes back to its default, one write per key, in this order.
inline constexpr std::array<const char16_t*, 10> RESET_KEYS{
    u"overlay_enabled",
    u"overlay_interval",
    u"overlay_position",
    u"overlay_theme",
    u"overlay_font_size",
    u"overlay_opacity",
    u"overlay_radius",
    u"app_font",
    u"overlay_width",
    u"overlay_height",
};

// Values kept protected at rest, never logged, shown or exported.
inline constexpr std::array<const char16_t*, 2> SECRET_KEYS{u"auth_token", u"openrouter_api_key"};

// Written by the store's initialisation only; not one of the defaults.
inline constexpr char16_t seedVersionKey[] = u"seed_version";

[[nodiscard]] inline bool isSecretSetting(QStringView key)
{
    for (const char16_t* secret : SECRET_KEYS) {
        if (key == QStringView(secret))
            return true;
    }
    return false;
}

// The default of a key, or an empty text for a key that has none.
[[nodiscard]] inline QString defaultSetting(QStringView key)
{
    for (const auto& entry : DEFAULT_SETTINGS) {
        if (key == QStringView(entry.key))
            return QString::fromUtf16(entry.value);
    }
    return {};
}

} // namespace mirvo::store
