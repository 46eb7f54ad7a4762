#pragma once

#include <QUrl>

class QQmlEngine;
class QQuickView;

namespace mirvo::host {

// Both windows are created hidden with their fixed properties and start loading their page.
[[nodiscard]] QQuickView* createMainWindow(QQmlEngine& engine, const QUrl& page);
[[nodiscard]] QQuickView* createOverlayWindow(QQmlEngine& engine, const QUrl& page);

} // namespace mirvo::host
