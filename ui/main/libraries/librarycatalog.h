#pragma once

#include "store/librarystore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::ui {

// "#58A6FF" -> "88, 166, 255", for the translucent variants of a colour.
[[nodiscard]] QString rgbComponents(QStringView hexColour);

// The library list as the cards show it: each library row with its badge, level label and
// colour. Custom badges count the custom libraries in list order: "#1", "#2", ...
[[nodiscard]] QVariantList libraryCards(const QVariantList& libraries);

// The libraries list view's two grids, built-in and custom, from a LibraryStore.
class LibraryCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::store::LibraryStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Entries: { id, name, isCustom, badge, levelLabel, colour, rgb }.
    Q_PROPERTY(QVariantList builtin READ builtin NOTIFY cardsChanged)
    Q_PROPERTY(QVariantList custom READ custom NOTIFY cardsChanged)

public:
    using QObject::QObject;

    [[nodiscard]] store::LibraryStore* store() const { return m_store; }
    void setStore(store::LibraryStore* store);
    [[nodiscard]] const QVariantList& builtin() const { return m_builtin; }
    [[nodiscard]] const QVariantList& custom() const { return m_custom; }

signals:
    void storeChanged();
    void cardsChanged();

private:
    void rebuild();

    QPointer<store::LibraryStore> m_store;
    QVariantList m_builtin;
    QVariantList m_custom;
};

} // namespace mirvo::ui
