#pragma once

#include "store/settingvalues.h"

#include <array>
#include <optional>
#include <QColor>
#include <QString>
#include <QStringView>

namespace mirvo::ui {

// Colours are CSS colour texts; bg is always rgba() with the alpha last.
struct OverlayTheme
{
    const char16_t* id;
    const char16_t* label;
    const char16_t* bg;
    const char16_t* border;
    const char16_t* textPrimary;
    const char16_t* textSecondary;
    const char16_t* textMuted;
};

inline constexpr std::array<OverlayTheme, 6> OVERLAY_THEMES{{
    {u"dark", u"Dark", u"rgba(8, 8, 8, 0.85)", u"rgba(255, 255, 255, 0.06)", u"#FCFCFC",
        u"rgba(252, 252, 252, 0.7)", u"rgba(252, 252, 252, 0.4)"},
    {u"yellow", u"Warm", u"rgba(60, 50, 10, 0.88)", u"rgba(251, 191, 36, 0.15)", u"#fef3c7",
        u"rgba(254, 243, 199, 0.75)", u"rgba(254, 243, 199, 0.4)"},
    {u"pink", u"Rose", u"rgba(50, 10, 30, 0.88)", u"rgba(244, 114, 182, 0.15)", u"#fce7f3",
        u"rgba(252, 231, 243, 0.75)", u"rgba(252, 231, 243, 0.4)"},
    {u"blue", u"Ocean", u"rgba(10, 20, 50, 0.88)", u"rgba(96, 165, 250, 0.15)", u"#dbeafe",
        u"rgba(219, 234, 254, 0.75)", u"rgba(219, 234, 254, 0.4)"},
    {u"green", u"Forest", u"rgba(10, 40, 20, 0.88)", u"rgba(52, 211, 153, 0.15)", u"#d1fae5",
        u"rgba(209, 250, 229, 0.75)", u"rgba(209, 250, 229, 0.4)"},
    {u"glass", u"Glass", u"rgba(255, 255, 255, 0.15)", u"rgba(0, 0, 0, 0.08)", u"#1a1a1a",
        u"rgba(26, 26, 26, 0.7)", u"rgba(26, 26, 26, 0.45)"},
}};

// The theme with this id; an unknown id gives the first.
[[nodiscard]] const OverlayTheme& overlayTheme(QStringView id);

// The theme's bg with its alpha replaced by opacity / 100: glass at 85 gives
// "rgba(255, 255, 255, 0.85)".
[[nodiscard]] QString cardBackground(QStringView themeBg, int opacity);

// Line sizes for an English word of `fontSize` px, rounded half up, with their floors.
[[nodiscard]] int transcriptionSize(int fontSize);
[[nodiscard]] int translationSize(int fontSize);

using store::leadingInteger;

// "#rgb", "#rrggbb" and "rgba(r, g, b, a)" texts as colours; anything else is invalid.
[[nodiscard]] QColor cssColor(QStringView text);

} // namespace mirvo::ui
