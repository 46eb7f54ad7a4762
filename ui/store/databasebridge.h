#pragma once

#include "store/row.h"

#include <expected>
#include <functional>
#include <memory>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <stdexcept>

namespace mirvo::store {

class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

struct ExecResult
{
    qint64 rowsAffected = 0;
    qint64 lastInsertId = 0;
};

// The one SQLite connection of the process, owned by a worker thread. Statements run
// there in arrival order, each committing on its own. Parameters are written $1, $2, ...
// and bound from the list in order. Failures surface as DatabaseError when awaited.
class DatabaseBridge : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseBridge(QObject* parent = nullptr);
    ~DatabaseBridge() override;

    // Starts opening (creating when missing) the file; statements queue behind the open.
    void open(const QString& path);

    // Completes when the open has finished; throws its failure.
    QCoro::Task<> opened() const;

    // The page that initialises the store reports here once its schema and defaults exist
    // (or why they do not); pages that only read wait for it. Only the first report counts.
    void reportReady(const std::expected<void, QString>& outcome);
    // Completes once the store is ready; throws the failure of its initialisation.
    QCoro::Task<> ready() const;
    QCoro::Task<ExecResult> execute(QString sql, QVariantList params = {});
    QCoro::Task<Rows> select(QString sql, QVariantList params = {});

    // The parameters as arguments: execute(sql, a, b) binds a to $1 and b to $2. Also the
    // way to pass them inside a co_await: GCC 12 rejects braced lists there.
    template <typename... Params>
    requires(sizeof...(Params) > 0) QCoro::Task<ExecResult> execute(QString sql, const Params&... params)
    {
        return execute(std::move(sql), QVariantList{QVariant::fromValue(params)...});
    }
    template <typename... Params>
    requires(sizeof...(Params) > 0) QCoro::Task<Rows> select(QString sql, const Params&... params)
    {
        return select(std::move(sql), QVariantList{QVariant::fromValue(params)...});
    }

    // One statement of a batch: its text and its parameters.
    struct Step
    {
        QString sql;
        QVariantList params;
    };
    // Runs the steps in order in one transaction, with nothing else in between. The first
    // step that fails ends the batch: the steps before it are committed and its failure is
    // thrown. Inside a transaction already open, the steps simply join it.
    QCoro::Task<> executeInOrder(QList<Step> steps);

    class Worker;

    // The connection as a job on the worker thread sees it (see transaction). Both calls
    // throw DatabaseError.
    class Connection
    {
    public:
        ExecResult execute(const QString& sql, const QVariantList& params = {});
        Rows select(const QString& sql, const QVariantList& params = {});

    private:
        friend class DatabaseBridge;
        explicit Connection(Worker& worker)
            : m_worker(worker)
        { }
        Worker& m_worker;
    };
    // Runs `job` on the worker thread in one transaction, with nothing else in between:
    // committed when it returns, rolled back whole when it throws, and its exception
    // rethrown here. The job touches no object that lives on another thread.
    QCoro::Task<> transaction(std::function<void(Connection&)> job);

    // Hands back what the connection keeps for speed once a large read is over: its page
    // cache and the pages of the file's map read so far. Both fill again with use.
    void releaseMemory();

    [[nodiscard]] QString path() const { return m_path; }
    // Statements handed to the worker so far (for tests and benchmarks).
    [[nodiscard]] quint64 statementCount() const { return m_statementCount; }

private:
    QFuture<std::expected<ExecResult, QString>> post(QString sql, QVariantList params, Rows* rows);
    QFuture<std::expected<void, QString>> postInOrder(QList<Step> steps);
    QFuture<std::exception_ptr> postTransaction(std::function<void(Connection&)> job);

    QThread m_thread;
    Worker* m_worker = nullptr;
    QString m_path;
    quint64 m_statementCount = 0;
    QFuture<std::expected<void, QString>> m_opened;
    std::shared_ptr<QPromise<std::expected<void, QString>>> m_ready;
};

} // namespace mirvo::store
