#pragma once

#include "shared/iconprovider.h"
#include "storetesting.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The app's QML modules, linked in statically; one binary includes this header once.
Q_IMPORT_QML_PLUGIN(Mirvo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_StorePlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_LearningPlugin)

namespace mirvo::testing {

// The visible item a screen reader knows by this role and name.
inline QQuickItem* accessible(QQuickItem* item, QAccessible::Role role, const QString& name)
{
    if (!item || !item->isVisible() || item->opacity() == 0)
        return nullptr;
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        face && face->role() == role && face->text(QAccessible::Name) == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = accessible(child, role, name))
            return found;
    }
    return nullptr;
}

// Presses a button the way a screen reader does.
inline bool press(QQuickItem* root, const QString& name)
{
    QQuickItem* button = accessible(root, QAccessible::Button, name);
    if (!button)
        return false;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Waits for the button to show, then presses it once.
inline bool pressSoon(QQuickItem* root, const QString& name)
{
    return QTest::qWaitFor([&] { return accessible(root, QAccessible::Button, name) != nullptr; })
        && press(root, name);
}

inline bool shows(QQuickItem* root, const QString& text)
{
    return accessible(root, QAccessible::StaticText, text) != nullptr;
}

// Types text into the window's focused input, key by key.
inline void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The main page in a window of its own on a seeded store, after `prepare` has had the
// store's bridge. Screenshots go to MIRVO_SHOTS when it is set.
struct MainWindowPage
{
    template <typename Prepare>
    MainWindowPage(const QString& folder, QString shotPrefix, Prepare prepare)
        : store(folder)
        , prefix(std::move(shotPrefix))
    {
        prepare(store.open());
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("icon"), new ui::IconProvider);
        store.page.release()->attachTo(engine);
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1000, 900);
        view->setSource(QUrl(QStringLiteral("qrc:/Mirvo/Ui/IndexPage.qml")));
        view->show();
    }
    [[nodiscard]] QQuickItem* root() const { return view->rootObject(); }
    // The layer above the page where dialogs show.
    [[nodiscard]] QQuickItem* overlay() const { return view->contentItem()->childItems().last(); }
    [[nodiscard]] QString error() const { return view->errors().value(0).toString(); }

    void shoot(const QString& name)
    {
        if (const QString shots = qEnvironmentVariable("MIRVO_SHOTS"); !shots.isEmpty()) {
            QTest::qWait(700); // animations settle
            view->grabWindow().save(shots + u'/' + prefix + name + QStringLiteral(".png"));
        }
    }

    StoreFixture store;
    QString prefix;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
};

} // namespace mirvo::testing
