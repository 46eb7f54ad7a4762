/*
 * Lists the app's fonts and keeps the family of the one in use. Building the list loads no font; a
 * family is loaded when it is previewed or read as the current one.
 */
#include "shared/appfontlist.h"

#include "shared/appfonts.h"
#include "shared/fonts.h"

#include <QVariantMap>

namespace mirvo::ui {

QVariantList AppFontList::entries() const
{
    QVariantList list;
    for (const AppFont& font : APP_FONTS) {
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromUtf16(font.id)},
            {QStringLiteral("label"), QString::fromUtf16(font.label)},
            {QStringLiteral("family"), QString::fromUtf16(font.family)}});
    }
    return list;
}

QString AppFontList::familyFor(const QString& id) const
{
    const AppFont* font = findAppFont(id);
    // An unknown id gives an empty name, which previewFamily does not load and follow ignores.
    return font ? firstFamily(font->family) : QString();
}

QString AppFontList::previewFamily(const QString& id) const
{
    const QString family = familyFor(id);
    if (!family.isEmpty())
        loadFontFamily(family);
    return family;
}

QString AppFontList::current() const
{
    loadFontFamily(m_current);
    return m_current;
}

void AppFontList::follow(const QString& id)
{
    const QString family = familyFor(id);
    // An unknown id keeps the current family, and an unchanged family sends no signal.
    if (family.isEmpty() || family == m_current)
        return;
    m_current = family;
    emit currentChanged();
}

} // namespace mirvo::ui
