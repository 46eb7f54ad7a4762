/*
 * Decides which presses on the band act on the window, and moves or maximises the window that
 * holds the band. The items are held weakly, so a destroyed one reads as null.
 */
#include "main/shell/windowband.h"

#include <QQuickWindow>

namespace mirvo::ui {

bool grabsWindow(QPointF point, QSizeF band, QRectF bar, QRectF wordmark)
{
    if (!QRectF(QPointF(), band).contains(point))
        return false;
    return !bar.contains(point) || wordmark.contains(point);
}

void WindowBand::setBand(QQuickItem* item)
{
    if (m_band == item)
        return;
    m_band = item;
    emit itemsChanged();
}

void WindowBand::setBar(QQuickItem* item)
{
    if (m_bar == item)
        return;
    m_bar = item;
    emit itemsChanged();
}

void WindowBand::setWordmark(QQuickItem* item)
{
    if (m_wordmark == item)
        return;
    m_wordmark = item;
    emit itemsChanged();
}

QRectF WindowBand::inBand(QQuickItem* item) const
{
    // A missing item gives an empty rectangle, which contains no point: without a bar the whole
    // band grabs. The caller must have checked m_band.
    return item ? m_band->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height())) : QRectF();
}

bool WindowBand::contains(const QPointF& point) const
{
    return m_band && grabsWindow(point, m_band->size(), inBand(m_bar), inBand(m_wordmark));
}

void WindowBand::move()
{
    if (QQuickWindow* window = m_band ? m_band->window() : nullptr)
        window->startSystemMove();
}

void WindowBand::toggleMaximised()
{
    QQuickWindow* window = m_band ? m_band->window() : nullptr;
    if (!window)
        return;
    // The states are flags that can be combined, so the bit is tested rather than the whole value.
    if (window->windowStates() & Qt::WindowMaximized)
        window->showNormal();
    else
        window->showMaximized();
}

} // namespace mirvo::ui
