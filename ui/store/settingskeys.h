#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <QString>
#include <QStringView>

namespace mirvo::store {

// Every stored setting, in the order the keys are first inserted.
enum class SettingKey {
    OverlayInterval,
    OverlayEnabled,
    OverlayPosition,
    OverlayTheme,
    OverlayFontSize,
    OverlayOpacity,
    OverlayRadius,
    ActiveLibraryId,
    OpenRouterApiKey,
    AuthToken,
    AuthEmail,
    AppFont,
    OverlayWidth,
    OverlayHeight,
    TargetLanguage,
    OverlayAutoSpeak,
    SpeakHotkey,
    SpeechVoice,
    OverlayQuietFullscreen,
    OverlayScreen,
    OverlayPausedUntil,
};

// The numbers a setting accepts; a stored number outside is brought into it when read.
struct NumberRange
{
    int min = INT_MIN;
    int max = INT_MAX;
};

// What the settings screen's slider offers, within the setting's range.
struct SliderSteps
{
    int from = 0;
    int to = 0;
    int step = 0;
};

// Who may see a value.
enum class SettingPrivacy {
    Plain,
    Personal, // the account's: kept in plain, left out of backups
    Secret, // protected at rest, never logged, shown or exported
};

struct SettingEntry
{
    SettingKey key;
    const char16_t* name; // stored names and defaults are what existing stores hold
    const char16_t* defaultValue;
    std::optional<NumberRange> range = std::nullopt; // numbers only
    std::optional<SliderSteps> slider = std::nullopt;
    SettingPrivacy privacy = SettingPrivacy::Plain;

    [[nodiscard]] constexpr bool secret() const { return privacy == SettingPrivacy::Secret; }
    [[nodiscard]] constexpr bool inBackups() const { return privacy == SettingPrivacy::Plain; }
};

// The overlay card's shortest period: a shorter one would fade the card out again before it
// has faded in.
inline constexpr int shortestOverlayInterval = 1000;

inline constexpr std::array<SettingEntry, 21> SETTINGS{{
    {SettingKey::OverlayInterval, u"overlay_interval", u"10000", NumberRange{shortestOverlayInterval}},
    {SettingKey::OverlayEnabled, u"overlay_enabled", u"true"},
    {SettingKey::OverlayPosition, u"overlay_position", u"top-right"},
    {SettingKey::OverlayTheme, u"overlay_theme", u"dark"},
    {SettingKey::OverlayFontSize, u"overlay_font_size", u"20", NumberRange{1, 400}, SliderSteps{12, 32, 1}},
    {SettingKey::OverlayOpacity, u"overlay_opacity", u"85", NumberRange{0, 100}, SliderSteps{20, 100, 5}},
    {SettingKey::OverlayRadius, u"overlay_radius", u"14", NumberRange{0}, SliderSteps{0, 30, 2}},
    {SettingKey::ActiveLibraryId, u"active_library_id", u"1", NumberRange{}},
    {SettingKey::OpenRouterApiKey, u"openrouter_api_key", u"", std::nullopt, std::nullopt,
        SettingPrivacy::Secret},
    {SettingKey::AuthToken, u"auth_token", u"", std::nullopt, std::nullopt, SettingPrivacy::Secret},
    {SettingKey::AuthEmail, u"auth_email", u"", std::nullopt, std::nullopt, SettingPrivacy::Personal},
    {SettingKey::AppFont, u"app_font", u"Montserrat"},
    {SettingKey::OverlayWidth, u"overlay_width", u"200", NumberRange{160, 400}, SliderSteps{160, 400, 10}},
    {SettingKey::OverlayHeight, u"overlay_height", u"200", NumberRange{80, 300}, SliderSteps{80, 300, 10}},
    {SettingKey::TargetLanguage, u"target_language", u"ru"},
    {SettingKey::OverlayAutoSpeak, u"overlay_auto_speak", u"false"},
    {SettingKey::SpeakHotkey, u"speak_hotkey", u""}, {SettingKey::SpeechVoice, u"speech_voice", u"online"},
    {SettingKey::OverlayQuietFullscreen, u"overlay_quiet_fullscreen", u"true"},
    {SettingKey::OverlayScreen, u"overlay_screen", u""}, // a monitor's name; empty: the primary
    {SettingKey::OverlayPausedUntil, u"overlay_paused_until", u""}, // ISO date-time; empty: not paused
}};

inline constexpr std::size_t settingCount = SETTINGS.size();

// What "Reset" writes back to its default, one write per key, in this order.
inline constexpr std::array<SettingKey, 10> RESET_KEYS{
    SettingKey::OverlayEnabled,
    SettingKey::OverlayInterval,
    SettingKey::OverlayPosition,
    SettingKey::OverlayTheme,
    SettingKey::OverlayFontSize,
    SettingKey::OverlayOpacity,
    SettingKey::OverlayRadius,
    SettingKey::AppFont,
    SettingKey::OverlayWidth,
    SettingKey::OverlayHeight,
};

// The overlay's places on its monitor.
enum class OverlayPosition {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// The stored names of the positions, by position; also the picker's order.
inline constexpr std::array<const char16_t*, 8> OVERLAY_POSITIONS{
    u"top-left",
    u"top-center",
    u"top-right",
    u"center-left",
    u"center-right",
    u"bottom-left",
    u"bottom-center",
    u"bottom-right",
};

// Written by the store's initialisation only; not one of the settings.
inline constexpr char16_t seedVersionKey[] = u"seed_version";

[[nodiscard]] constexpr const SettingEntry& settingEntry(SettingKey key)
{
    return SETTINGS[static_cast<std::size_t>(key)];
}

[[nodiscard]] inline QString settingName(SettingKey key)
{
    return QString::fromUtf16(settingEntry(key).name);
}

[[nodiscard]] inline QString settingDefault(SettingKey key)
{
    return QString::fromUtf16(settingEntry(key).defaultValue);
}

[[nodiscard]] inline std::optional<SettingKey> settingKeyNamed(QStringView name)
{
    for (const SettingEntry& entry : SETTINGS) {
        if (name == QStringView(entry.name))
            return entry.key;
    }
    return std::nullopt;
}

[[nodiscard]] inline bool isSecretSetting(QStringView name)
{
    const std::optional<SettingKey> key = settingKeyNamed(name);
    return key && settingEntry(*key).secret();
}

[[nodiscard]] inline QString overlayPositionName(OverlayPosition position)
{
    return QString::fromUtf16(OVERLAY_POSITIONS[static_cast<std::size_t>(position)]);
}

// Names match exactly.
[[nodiscard]] inline std::optional<OverlayPosition> overlayPositionNamed(QStringView name)
{
    for (std::size_t i = 0; i < OVERLAY_POSITIONS.size(); ++i) {
        if (name == QStringView(OVERLAY_POSITIONS[i]))
            return static_cast<OverlayPosition>(i);
    }
    return std::nullopt;
}

namespace detail {

constexpr bool sameText(const char16_t* a, const char16_t* b)
{
    for (; *a && *a == *b; ++a, ++b) { }
    return *a == *b;
}

// A whole decimal number, or none.
constexpr std::optional<int> wholeNumber(const char16_t* text)
{
    const bool negative = *text == u'-';
    if (negative)
        ++text;
    if (!*text)
        return std::nullopt;
    long long value = 0;
    for (; *text; ++text) {
        if (*text < u'0' || *text > u'9' || value > INT_MAX)
            return std::nullopt;
        value = value * 10 + (*text - u'0');
    }
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

consteval bool tableIsSound()
{
    for (std::size_t i = 0; i < SETTINGS.size(); ++i) {
        const SettingEntry& entry = SETTINGS[i];
        if (static_cast<std::size_t>(entry.key) != i)
            return false; // the table is indexed by key
        for (std::size_t j = 0; j < i; ++j) {
            if (sameText(SETTINGS[j].name, entry.name))
                return false;
        }
        if (entry.range) {
            const std::optional<int> value = wholeNumber(entry.defaultValue);
            if (!value || *value < entry.range->min || *value > entry.range->max)
                return false;
        }
        if (entry.slider
            && (!entry.range || entry.slider->from < entry.range->min || entry.slider->to > entry.range->max
                || entry.slider->from >= entry.slider->to || entry.slider->step <= 0))
            return false;
    }
    return true;
}

} // namespace detail

static_assert(detail::tableIsSound(), "keys in order, names unique, number defaults and sliders in range");
static_assert(detail::sameText(settingEntry(SettingKey::OverlayPosition).defaultValue,
    OVERLAY_POSITIONS[static_cast<std::size_t>(OverlayPosition::TopRight)]));

// The default of a number setting.
[[nodiscard]] constexpr int defaultNumber(SettingKey key)
{
    return detail::wholeNumber(settingEntry(key).defaultValue).value_or(0);
}

} // namespace mirvo::store
