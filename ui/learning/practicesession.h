#pragma once

#include "learning/practicestore.h"
#include "store/pacing.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

namespace mirvo::learning {

// What every practice mode has: the store it works through, a phase QML switches its
// views on, and waits and draws that tests can replace. A mode's pending steps end with
// the mode: each step checks that its session still exists after every wait.
class PracticeSession : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(mirvo::learning::PracticeStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)

public:
    explicit PracticeSession(QObject* parent = nullptr);

    [[nodiscard]] PracticeStore* store() const { return m_store; }
    void setStore(PracticeStore* store);
    [[nodiscard]] const QString& phase() const { return m_phase; }

    void setSleep(store::Sleep sleep) { m_sleep = std::move(sleep); }
    void setRandom(store::Random random) { m_random = std::move(random); }

signals:
    void storeChanged();
    void phaseChanged();

protected:
    void setPhase(const QString& phase);
    // The bound store; throws when there is none.
    [[nodiscard]] PracticeStore& practice() const;
    // Runs a step in the background; a failure is logged and leaves the state as it was.
    void run(QCoro::Task<> step, const char* what);

    store::Sleep m_sleep;
    store::Random m_random;

private:
    QPointer<PracticeStore> m_store;
    QString m_phase;
};

// The counts as QML shows them: { total, learned, due }, or undefined before they load.
[[nodiscard]] QVariant statsValue(const std::optional<PracticeStats>& stats);

} // namespace mirvo::learning
