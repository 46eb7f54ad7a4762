#pragma once

#include <array>
#include <QString>
#include <QStringView>

namespace mirvo::ui {

struct AppFont
{
    const char16_t* id; // the value stored in app_font
    const char16_t* label; // shown in the picker
    const char16_t* family; // the font-family text applied
};

inline constexpr std::array<AppFont, 7> APP_FONTS{{
    {u"Montserrat", u"Montserrat", u"'Montserrat', sans-serif"},
    {u"Inter", u"Inter", u"'Inter', sans-serif"},
    {u"Open Sans", u"Open Sans", u"'Open Sans', sans-serif"},
    {u"Roboto", u"Roboto", u"'Roboto', sans-serif"},
    {u"Nunito", u"Nunito", u"'Nunito', sans-serif"},
    {u"Raleway", u"Raleway", u"'Raleway', sans-serif"},
    {u"Source Sans 3", u"Source Sans", u"'Source Sans 3', sans-serif"},
}};

inline constexpr char16_t defaultFontFamily[] = u"'Montserrat', sans-serif";

// The family text of the entry with this id, or none.
[[nodiscard]] inline const AppFont* findAppFont(QStringView id)
{
    for (const AppFont& font : APP_FONTS) {
        if (id == QStringView(font.id))
            return &font;
    }
    return nullptr;
}

// The first family of a font-family text: "'Source Sans 3', sans-serif" -> "Source Sans 3".
[[nodiscard]] inline QString firstFamily(QStringView family)
{
    QStringView first = family.left(family.indexOf(u',')).trimmed();
    if (first.size() >= 2 && (first.front() == u'\'' || first.front() == u'"')
        && first.back() == first.front())
        first = first.mid(1, first.size() - 2);
    return first.toString();
}

} // namespace mirvo::ui
