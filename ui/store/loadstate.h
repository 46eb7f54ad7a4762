#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

namespace mirvo::store {

// Whether an object's loads are running and how the last one ended: `loading` while any
// load runs, and after a failure `error` holds the store's message until a load succeeds.
// The owner forwards the two signals as its own `loading` and `error` properties.
class LoadState : public QObject
{
    Q_OBJECT

public:
    // `loading` is what shows before the first load starts. The owner's loadingChanged and
    // errorChanged follow this state's.
    template <typename Owner>
    LoadState(Owner* owner, bool loading)
        : m_loading(loading)
    {
        connect(this, &LoadState::loadingChanged, owner, &Owner::loadingChanged);
        connect(this, &LoadState::errorChanged, owner, &Owner::errorChanged);
    }

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] const QString& error() const { return m_error; }

    // One load, from construction to destruction. Marks the end it had with succeed() or
    // fail(); one that ends unmarked (dropped as stale, or its owner went) leaves the error.
    class Load
    {
    public:
        explicit Load(LoadState& state);
        ~Load();
        Load(const Load&) = delete;
        Load& operator=(const Load&) = delete;

        void succeed();
        void fail(const QString& message);

    private:
        QPointer<LoadState> m_state;
    };

    // Runs `task` as one load; its failure is recorded, then thrown on to the caller.
    template <typename T> static QCoro::Task<T> track(LoadState& state, QCoro::Task<T> task)
    {
        Load load(state);
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                load.succeed();
            } else {
                T value = co_await std::move(task);
                load.succeed();
                co_return value;
            }
        } catch (...) {
            load.fail(failureMessage(std::current_exception()));
            throw;
        }
    }

signals:
    void loadingChanged();
    void errorChanged();

private:
    static QString failureMessage(const std::exception_ptr& failure);
    void begin();
    void end();
    void setError(const QString& error);

    int m_running = 0;
    bool m_loading = false;
    QString m_error;
};

} // namespace mirvo::store
