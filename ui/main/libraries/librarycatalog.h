#pragma once

#include "store/librarystore.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::ui {

// "#58A6FF" -> "88, 166, 255", for the translucent variants of a colour.
[[nodiscard]] QString rgbComponents(QStringView hexColour);

// A library as its card shows it.
struct LibraryCardEntry
{
    qint64 id = 0;
    QString name;
    bool isCustom = false;
    QString badge;
    QString levelLabel;
    QString colour;
    QString rgb;

    friend bool operator==(const LibraryCardEntry&, const LibraryCardEntry&) = default;
};

// The library list as the cards show it: each library row with its badge, level label and
// colour. Custom badges count the custom libraries in list order: "#1", "#2", ...
[[nodiscard]] QList<LibraryCardEntry> libraryCards(const QVariantList& libraries);

// One grid of library cards, a role per field of LibraryCardEntry.
class LibraryCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a LibraryCatalog makes its grids")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        LibraryIdRole = Qt::UserRole + 1,
        NameRole,
        IsCustomRole,
        BadgeRole,
        LevelLabelRole,
        ColourRole,
        RgbRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_cards.size()); }
    [[nodiscard]] const QList<LibraryCardEntry>& cards() const { return m_cards; }
    void setCards(QList<LibraryCardEntry> cards);

signals:
    void countChanged();

private:
    QList<LibraryCardEntry> m_cards;
};

// The libraries list view's two grids, built-in and custom, from a LibraryStore.
class LibraryCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::store::LibraryStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(mirvo::ui::LibraryCardModel* builtin READ builtin CONSTANT)
    Q_PROPERTY(mirvo::ui::LibraryCardModel* custom READ custom CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] store::LibraryStore* store() const { return m_store; }
    void setStore(store::LibraryStore* store);
    [[nodiscard]] LibraryCardModel* builtin() { return &m_builtin; }
    [[nodiscard]] LibraryCardModel* custom() { return &m_custom; }

signals:
    void storeChanged();

private:
    void rebuild();

    QPointer<store::LibraryStore> m_store;
    LibraryCardModel m_builtin;
    LibraryCardModel m_custom;
};

} // namespace mirvo::ui
