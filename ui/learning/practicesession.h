#pragma once

#include "learning/practicestore.h"
#include "store/loadstate.h"
#include "store/pacing.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace mirvo::learning {

// What every practice mode has: the store it works through, a phase QML switches its
// views on, and waits and draws that tests can replace. A mode's pending steps end with
// the mode: each step checks that its session still exists after every wait.
//
// A step that fails leaves its message in `error` until a later step succeeds. A failed
// load of cards turns the phase to Error, from where retry() runs that load again.
class PracticeSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the practice modes")
    Q_PROPERTY(mirvo::learning::PracticeStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // A step is running.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // Where a mode stands; each mode goes through the phases it has. Asking: a card or a
    // question is shown. Finished: nothing is left to practise in this run.
    enum class Phase { Intro, Loading, Asking, BatchComplete, Finished, Error };
    Q_ENUM(Phase)
    // The quality a rating hands the scheduler.
    enum class Grade { DontKnow = 1, Repeat = 3, Recalled = 4, Know = 5 };
    Q_ENUM(Grade)

    explicit PracticeSession(QObject* parent = nullptr);

    [[nodiscard]] PracticeStore* store() const { return m_store; }
    void setStore(PracticeStore* store);
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] bool loading() const { return m_steps.loading(); }
    [[nodiscard]] const QString& error() const { return m_steps.error(); }

    Q_INVOKABLE void retry();
    // One key press from the mode's view (a Qt::Key and Qt::KeyboardModifiers); whether
    // the mode used it. Escape asks to leave the mode. Keys held with Ctrl, Alt or Meta
    // are left to the window.
    Q_INVOKABLE virtual bool handleKey(int key, int modifiers);

    void setSleep(store::Sleep sleep) { m_sleep = std::move(sleep); }
    void setRandom(store::Random random) { m_random = std::move(random); }

signals:
    void storeChanged();
    void phaseChanged();
    void loadingChanged();
    void errorChanged();
    // Escape was pressed: the view returns to the mode selection.
    void leaveRequested();

protected:
    // The position 0..count-1 a digit key names among `count` items, counted from 1.
    [[nodiscard]] static std::optional<int> digitIndex(int key, int count);
    [[nodiscard]] static bool isEnter(int key);
    // No Ctrl, Alt or Meta held.
    [[nodiscard]] static bool isPlain(int modifiers);
    void setPhase(Phase phase);
    // The bound store; throws when there is none.
    [[nodiscard]] PracticeStore& practice() const;
    // Runs a step in the background; its failure is logged and shown as `error`.
    void run(QCoro::Task<> step, const char* what);
    // Runs a load of cards the same way; a failure also turns the phase to Error, and
    // retry() makes `step` again.
    void load(std::function<QCoro::Task<>()> step, const char* what);
    // A rating within a step: its outcome shows at once, before the step goes on.
    QCoro::Task<> storeRating(QCoro::Task<> rating)
    {
        return store::LoadState::track(m_steps, std::move(rating));
    }

    store::Sleep m_sleep;
    store::Random m_random;

private:
    QCoro::Task<> failingToError(QCoro::Task<> step);

    QPointer<PracticeStore> m_store;
    Phase m_phase = Phase::Loading;
    store::LoadState m_steps{this, false};
    std::function<QCoro::Task<>()> m_retry;
    const char* m_retryWhat = "";
};

} // namespace mirvo::learning
