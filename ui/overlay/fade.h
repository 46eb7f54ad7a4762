#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace mirvo::ui {

// The card's fade: 400 ms with the CSS "ease" curve, from wherever it stands toward shown
// (1) or hidden (0). Stepped by a timer of its own that runs only while the fade does: the
// window's opacity follows it, so nothing is drawn again for it and an idle card sleeps.
class Fade : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMs = 400;
    static constexpr int stepMs = 16;

    explicit Fade(QObject* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] bool running() const { return m_timer.isActive(); }
    void fadeTo(double target);

    // The value `elapsedMs` into a fade from `from` to `to`.
    [[nodiscard]] static double at(double from, double to, qint64 elapsedMs);

signals:
    void valueChanged();

private:
    void step();

    double m_value = 0;
    double m_from = 0;
    double m_to = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

} // namespace mirvo::ui
