/*
 * Moves a number from where it stands to a target along an eased curve. fadeTo sets both ends and
 * starts the clock and timer; each tick recomputes the value from elapsed time, so a late tick
 * does not lengthen the fade.
 */
#include "overlay/fade.h"

#include <algorithm>
#include <QEasingCurve>
#include <QPointF>

namespace mirvo::ui {

namespace {

QEasingCurve cssEase()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

} // namespace

Fade::Fade(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(stepMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Fade::step);
}

double Fade::at(double from, double to, qint64 elapsedMs)
{
    static const QEasingCurve curve = cssEase();
    const double progress = std::clamp(double(elapsedMs) / durationMs, 0.0, 1.0);
    // The end returns the target itself, not a rounded product, because step stops the timer on
    // exact equality.
    return progress >= 1 ? to : from + (to - from) * curve.valueForProgress(progress);
}

void Fade::fadeTo(double target)
{
    if (target == m_value) {
        m_to = target;
        m_timer.stop();
        return;
    }
    if (running() && target == m_to)
        return;
    // A reversal midway starts from the current value and takes the full duration again.
    m_from = m_value;
    m_to = target;
    m_clock.start();
    m_timer.start();
}

void Fade::step()
{
    const double value = at(m_from, m_to, m_clock.elapsed());
    if (value == m_to)
        m_timer.stop();
    if (value != m_value) {
        m_value = value;
        emit valueChanged();
    }
}

} // namespace mirvo::ui
