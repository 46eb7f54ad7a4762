#pragma once

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace mirvo::ui {

// Whether a press at `point` (band coordinates) grabs the window: anywhere on the band
// around the tab bar, and on the wordmark, but not on the bar's tabs or the rest of it.
[[nodiscard]] bool grabsWindow(QPointF point, QSizeF band, QRectF bar, QRectF wordmark);

// The band around the main window's tab bar, which stands in for a title bar: used as the
// band item's containmentMask, so its handlers see only presses that grab the window.
class WindowBand : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* band READ band WRITE setBand NOTIFY itemsChanged)
    Q_PROPERTY(QQuickItem* bar READ bar WRITE setBar NOTIFY itemsChanged)
    Q_PROPERTY(QQuickItem* wordmark READ wordmark WRITE setWordmark NOTIFY itemsChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QQuickItem* band() const { return m_band; }
    [[nodiscard]] QQuickItem* bar() const { return m_bar; }
    [[nodiscard]] QQuickItem* wordmark() const { return m_wordmark; }
    void setBand(QQuickItem* item);
    void setBar(QQuickItem* item);
    void setWordmark(QQuickItem* item);

    Q_INVOKABLE [[nodiscard]] bool contains(const QPointF& point) const;
    // The window system moves the window with the pointer.
    Q_INVOKABLE void move();
    // Maximised becomes normal, anything else maximised.
    Q_INVOKABLE void toggleMaximised();

signals:
    void itemsChanged();

private:
    [[nodiscard]] QRectF inBand(QQuickItem* item) const;

    QPointer<QQuickItem> m_band;
    QPointer<QQuickItem> m_bar;
    QPointer<QQuickItem> m_wordmark;
};

} // namespace mirvo::ui
