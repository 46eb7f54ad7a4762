/*
 * Keeps the window's tab and the Libraries tab's state, and derives from them the name of the view
 * to show.
 */
#include "main/shell/navigation.h"

#include <algorithm>

namespace mirvo::ui {

QString Navigation::view() const
{
    if (m_tab != u"libraries")
        return m_tab;
    if (m_creating)
        return QStringLiteral("library-create");
    return m_selected ? QStringLiteral("library-detail") : QStringLiteral("libraries");
}

void Navigation::selectTab(const QString& tab)
{
    const bool known
        = std::ranges::any_of(tabs, [&tab](const char16_t* id) { return tab == QStringView(id); });
    if (!known || tab == m_tab)
        return;
    m_tab = tab;
    emit changed();
}

void Navigation::openLibrary(qint64 id)
{
    m_selected = id;
    // view() tests m_creating before the selection, so leaving it set would hide the opened
    // library.
    m_creating = false;
    emit changed();
}

void Navigation::openCreate()
{
    m_creating = true;
    m_selected.reset();
    emit changed();
}

void Navigation::back()
{
    m_creating = false;
    m_selected.reset();
    emit changed();
}

void Navigation::finishCreate(qint64 id)
{
    openLibrary(id);
}

QVariant Navigation::selectedLibraryValue() const
{
    // An invalid QVariant reaches QML as undefined, which keeps "no library" distinct from an id
    // of 0.
    return m_selected ? QVariant::fromValue(*m_selected) : QVariant();
}

} // namespace mirvo::ui
