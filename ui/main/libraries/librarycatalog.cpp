/*
 * Turns the store's library rows into display cards and sorts them into two grid models. A new
 * store or its librariesChanged signal leads to rebuild, which converts the whole list and
 * replaces the content of both models. Within each grid the cards keep the order of the store's
 * list.
 */
#include "main/libraries/librarycatalog.h"

#include "store/builtindata.h"

namespace mirvo::ui {

using namespace Qt::StringLiterals;

QString rgbComponents(QStringView hexColour)
{
    // The length check keeps out short forms such as "#FFF", which would parse as a number but
    // split into the wrong components.
    bool ok = hexColour.size() == 7 && hexColour.startsWith(u'#');
    const uint value = ok ? hexColour.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        return u"88, 166, 255"_s; // the custom blue
    return u"%1, %2, %3"_s.arg((value >> 16) & 0xff).arg((value >> 8) & 0xff).arg(value & 0xff);
}

QList<LibraryCardEntry> libraryCards(const QVariantList& libraries)
{
    QList<LibraryCardEntry> cards;
    // Counts custom rows only: the rows A1, custom, B2, custom get the badges "A1", "#1", "B2",
    // "#2".
    int customPosition = 0;
    for (const QVariant& row : libraries) {
        const QVariantMap library = row.toMap();
        const bool custom = library.value(u"is_custom"_s).toInt() == 1;
        const QString level = library.value(u"level"_s).toString();
        // A custom library ignores any level it carries. A built-in one without a level, or whose
        // level has no colour, falls back to the custom colour; the label below follows the same
        // pattern.
        QString colour = custom || level.isEmpty() ? QString() : store::levelColor(level);
        if (colour.isEmpty())
            colour = QString::fromUtf16(store::customLibraryColor);
        QString label = custom || level.isEmpty() ? QString() : store::levelName(level);
        if (label.isEmpty())
            label = QString::fromUtf16(store::customLibraryLabel);
        cards.append({
            .id = library.value(u"id"_s).toLongLong(),
            .name = library.value(u"name"_s).toString(),
            .isCustom = custom,
            .badge = custom ? u"#%1"_s.arg(++customPosition) : level,
            .levelLabel = label,
            .colour = colour,
            .rgb = rgbComponents(colour),
        });
    }
    return cards;
}

int LibraryCardModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : count();
}

QVariant LibraryCardModel::data(const QModelIndex& index, int role) const
{
    // Also rejects rows out of range and indexes of another model, so at() below gets a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LibraryCardEntry& card = m_cards.at(index.row());
    switch (role) {
    case LibraryIdRole:
        return card.id;
    case NameRole:
    case Qt::DisplayRole:
        return card.name;
    case IsCustomRole:
        return card.isCustom;
    case BadgeRole:
        return card.badge;
    case LevelLabelRole:
        return card.levelLabel;
    case ColourRole:
        return card.colour;
    case RgbRole:
        return card.rgb;
    default:
        return {};
    }
}

// QML delegates bind to these names; a new role needs an entry here, in Role and in data().
QHash<int, QByteArray> LibraryCardModel::roleNames() const
{
    return {
        {LibraryIdRole, "libraryId"},
        {NameRole, "name"},
        {IsCustomRole, "isCustom"},
        {BadgeRole, "badge"},
        {LevelLabelRole, "levelLabel"},
        {ColourRole, "colour"},
        {RgbRole, "rgb"},
    };
}

void LibraryCardModel::setCards(QList<LibraryCardEntry> cards)
{
    // Every refresh of the list makes the cards afresh, which reloads their counts.
    const bool resized = cards.size() != m_cards.size();
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
    // The sizes were compared before the move, since m_cards already holds the new list here.
    if (resized)
        emit countChanged();
}

void LibraryCatalog::setStore(store::LibraryStore* store)
{
    if (m_store == store)
        return;
    // Otherwise the old store's changes would go on triggering rebuilds.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &store::LibraryStore::librariesChanged, this, &LibraryCatalog::rebuild);
    emit storeChanged();
    // The connection reports later changes only, so the present list is read now; a null store
    // empties both grids.
    rebuild();
}

void LibraryCatalog::rebuild()
{
    QList<LibraryCardEntry> builtin;
    QList<LibraryCardEntry> custom;
    // The returned list belongs to this loop alone, so its cards can be moved out instead of
    // copied.
    for (LibraryCardEntry& card : libraryCards(m_store ? m_store->libraries() : QVariantList()))
        (card.isCustom ? custom : builtin).append(std::move(card));
    m_builtin.setCards(std::move(builtin));
    m_custom.setCards(std::move(custom));
}

} // namespace mirvo::ui
