#include "main/libraries/librarycatalog.h"

#include "store/builtindata.h"

namespace mirvo::ui {

using namespace Qt::StringLiterals;

QString rgbComponents(QStringView hexColour)
{
    bool ok = hexColour.size() == 7 && hexColour.startsWith(u'#');
    const uint value = ok ? hexColour.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        return u"88, 166, 255"_s; // the custom blue
    return u"%1, %2, %3"_s.arg((value >> 16) & 0xff).arg((value >> 8) & 0xff).arg(value & 0xff);
}

QVariantList libraryCards(const QVariantList& libraries)
{
    QVariantList cards;
    int customPosition = 0;
    for (const QVariant& row : libraries) {
        const QVariantMap library = row.toMap();
        const bool custom = library.value(u"is_custom"_s).toInt() == 1;
        const QString level = library.value(u"level"_s).toString();
        QString colour = custom || level.isEmpty() ? QString() : store::levelColor(level);
        if (colour.isEmpty())
            colour = QString::fromUtf16(store::customLibraryColor);
        QString label = custom || level.isEmpty() ? QString() : store::levelName(level);
        if (label.isEmpty())
            label = QString::fromUtf16(store::customLibraryLabel);
        cards.append(QVariantMap{
            {u"id"_s, library.value(u"id"_s).toLongLong()},
            {u"name"_s, library.value(u"name"_s).toString()},
            {u"isCustom"_s, custom},
            {u"badge"_s, custom ? u"#%1"_s.arg(++customPosition) : level},
            {u"levelLabel"_s, label},
            {u"colour"_s, colour},
            {u"rgb"_s, rgbComponents(colour)},
        });
    }
    return cards;
}

void LibraryCatalog::setStore(store::LibraryStore* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &store::LibraryStore::librariesChanged, this, &LibraryCatalog::rebuild);
    emit storeChanged();
    rebuild();
}

void LibraryCatalog::rebuild()
{
    m_builtin.clear();
    m_custom.clear();
    for (const QVariant& card : libraryCards(m_store ? m_store->libraries() : QVariantList()))
        (card.toMap().value(u"isCustom"_s).toBool() ? m_custom : m_builtin).append(card);
    emit cardsChanged();
}

} // namespace mirvo::ui
