/*
 * Runs SQLite statements on one dedicated thread and hands their results back through futures and
 * coroutines. A Worker on that thread owns the connection and its prepared statements;
 * DatabaseBridge only queues jobs for it, so they run one at a time in the order they were posted.
 * The coroutines await a job's outcome and turn a failure into an exception. Opening is a queued
 * job as well, so statements posted right after it already find its outcome. Readiness is a
 * separate signal, given by reportReady and not by opening the file.
 */
#include "store/databasebridge.h"

#include <QCoroFuture>
#include <QPromise>
#include <sqlite3.h>

namespace mirvo::store {

namespace {

// What a user can do something about: the file and what is wrong with it.
QString fileCause(int code)
{
    // Extended codes keep their primary code in the low byte: 522 & 0xff is 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("is locked by another program");
    case SQLITE_NOTADB:
        return QStringLiteral("is not a database file");
    case SQLITE_CORRUPT:
        return QStringLiteral("is damaged");
    case SQLITE_CANTOPEN:
        return QStringLiteral("cannot be opened: check that its folder exists and may be written");
    case SQLITE_READONLY:
        return QStringLiteral("is read-only");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("may not be accessed by this user");
    case SQLITE_FULL:
        return QStringLiteral("cannot grow: the disk is full");
    case SQLITE_IOERR:
        return QStringLiteral("cannot be read or written (disk error)");
    default:
        return {};
    }
}

// Gives, for code 5, "database is locked (code 5): <path> is locked by another program"; a code
// without a known cause ends after the bracket. Call it before anything else uses the connection,
// because sqlite3_errmsg describes the latest call.
QString sqliteError(sqlite3* db, int code, const QString& path)
{
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    QString message = QString::fromUtf8(text) + QStringLiteral(" (code ") + QString::number(code) + u')';
    if (const QString cause = fileCause(code); !cause.isEmpty())
        message += QStringLiteral(": ") + path + u' ' + cause;
    return message;
}

// $1 is a named parameter: its index is the order of first appearance, so bind by name.
int bindParameters(sqlite3_stmt* stmt, const QVariantList& params)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        // params[0] belongs to $1. In "b = $2 AND a = $1" SQLite gives $2 index 1 and $1 index 2,
        // so binding by position would swap the values.
        const QByteArray name = "$" + QByteArray::number(i + 1);
        const int index = sqlite3_bind_parameter_index(stmt, name.constData());
        // A value whose name the statement does not use is passed over. A name without a value
        // stays unbound, which SQLite reads as NULL.
        if (index == 0)
            continue;
        const QVariant& value = params.at(i);
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data, since the local array is gone before
            // the statement is stepped.
            rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Strings are kept out of the NULL rule: a null QString is bound as empty text.
            if (value.isNull() && value.typeId() != QMetaType::QString) {
                rc = sqlite3_bind_null(stmt, index);
                break;
            }
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(
                stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // The type is asked for each value, not for the column, because SQLite lets one column hold
    // different types from row to row.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
            sqlite3_column_bytes(stmt, column));
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char*>(sqlite3_column_blob(stmt, column)), sqlite3_column_bytes(stmt, column));
    // NULL becomes an invalid QVariant, which bindParameters turns back into NULL.
    default:
        return {};
    }
}

// A statement taken from the cache is handed back reset, its bindings cleared; one that
// is not cached is finalized.
class Statement
{
public:
    Statement(sqlite3_stmt* handle, bool cached)
        : m_handle(handle)
        , m_cached(cached)
    { }
    // Without the reset a cached statement could keep its read lock and would refuse new bindings
    // at its next use. A null handle, left by a text without a statement, is never cached, and
    // sqlite3_finalize ignores it.
    ~Statement()
    {
        if (m_cached) {
            sqlite3_reset(m_handle);
            sqlite3_clear_bindings(m_handle);
        } else {
            sqlite3_finalize(m_handle);
        }
    }
    // Two owners would release one handle twice. There is no move either, which is why prepare
    // constructs the Statement in place inside the expected.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] sqlite3_stmt* handle() const { return m_handle; }

private:
    sqlite3_stmt* m_handle;
    bool m_cached;
};

// Most statements are a handful of texts run again and again (seeding, queues, counts).
constexpr qsizetype statementCacheSize = 64;

} // namespace

// Owns the connection. After construction it is used on the database thread only, where queued
// calls run one after another, so its members need no lock.
class DatabaseBridge::Worker : public QObject
{
public:
    ~Worker() override { close(); }

    std::expected<void, QString> open(const QString& path)
    {
        m_path = path;
        const int rc = sqlite3_open_v2(
            path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // The text is taken before close, because sqlite3_open_v2 can leave a handle that
            // carries the error even when it fails.
            m_openError = sqliteError(m_db, rc, m_path);
            close();
            return std::unexpected(m_openError);
        }
        sqlite3_extended_result_codes(m_db, 0);
        // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(m_db, 5000);
        // Reads the header now, so a file that is not a database fails here, untouched.
        auto probe = run(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, nullptr);
        if (!probe) {
            m_openError = probe.error();
            close();
            return std::unexpected(m_openError);
        }
        // Every commit reaches the disk before it is reported done, so a rating or a setting
        // that returned survives a power cut. (The write-ahead log is switched on once the
        // file is known to be ours: see initialiseDatabase.)
        run(QStringLiteral("PRAGMA synchronous = FULL"), {}, nullptr);
        // Large libraries are read in index lookups all over the file: map it rather
        // than copy page by page, and keep more of it at hand (both grow only with use).
        setMapSize(mapSize);
        // A negative size counts KiB instead of pages: 16384 KiB is 16 MiB. The results of these
        // settings are ignored, so one that fails does not fail the opening.
        run(QStringLiteral("PRAGMA cache_size = -16384"), {}, nullptr);
        return {};
    }

    void releaseMemory()
    {
        if (!m_db)
            return;
        // Pages read through the map stay part of the process until the map is made anew.
        setMapSize(0);
        setMapSize(mapSize);
        sqlite3_db_release_memory(m_db);
    }

    void close()
    {
        // Statements go first: sqlite3_close_v2 keeps a connection alive until its last statement
        // is finalized. A second call, as from the destructor after a failed open, finds an empty
        // cache and a null handle and does nothing.
        for (sqlite3_stmt* stmt : std::as_const(m_cache))
            sqlite3_finalize(stmt);
        m_cache.clear();
        // The last connection to close checkpoints the write-ahead log into the file.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    // Runs one statement; collects rows when `rows` is given.
    std::expected<ExecResult, QString> run(const QString& sql, const QVariantList& params, Rows* rows)
    {
        if (!m_db)
            return std::unexpected(
                m_openError.isEmpty() ? QStringLiteral("database is not open") : m_openError);
        // The statement is held until run returns, so error texts and counters are read before its
        // destructor resets it.
        auto prepared = prepare(sql);
        if (!prepared)
            return std::unexpected(prepared.error());
        // A text of only spaces or comments compiles to no statement and counts as a success.
        if (!prepared->handle())
            return ExecResult{};
        sqlite3_stmt* stmt = prepared->handle();
        int rc = bindParameters(stmt, params);
        if (rc != SQLITE_OK)
            return std::unexpected(sqliteError(m_db, rc, m_path));

        // The names are built with the first row and shared by all rows of this result.
        std::shared_ptr<QStringList> columns;
        const int columnCount = sqlite3_column_count(stmt);
        // Steps to the end even when nobody wants the rows, so a statement that returns some still
        // completes.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!rows)
                continue;
            if (!columns) {
                columns = std::make_shared<QStringList>();
                for (int c = 0; c < columnCount; ++c)
                    columns->append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
            }
            QVariantList values;
            values.reserve(columnCount);
            for (int c = 0; c < columnCount; ++c)
                values.append(columnValue(stmt, c));
            rows->append(Row(columns, std::move(values)));
        }
        if (rc != SQLITE_DONE)
            return std::unexpected(sqliteError(m_db, rc, m_path));
        // Both numbers belong to the connection: after a SELECT they still describe an earlier
        // writing statement.
        return ExecResult{sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
    }

    std::expected<void, QString> runInOrder(const QList<DatabaseBridge::Step>& steps)
    {
        // Autocommit is on only outside a transaction. If one is already open, the steps join it
        // and leave its end to whoever began it. Without a connection the first step reports the
        // error.
        const bool own = m_db && sqlite3_get_autocommit(m_db) != 0;
        if (own) {
            if (auto begun = run(QStringLiteral("BEGIN"), {}, nullptr); !begun)
                return std::unexpected(begun.error());
        }
        std::expected<void, QString> outcome;
        // With three steps and the second failing, the first is committed, the third never runs
        // and the second's error is returned.
        for (const DatabaseBridge::Step& step : steps) {
            if (auto done = run(step.sql, step.params, nullptr); !done) {
                outcome = std::unexpected(done.error());
                break;
            }
        }
        // A failed step undid only itself; the ones before it stay. (Some failures, such as
        // a full disk, end the transaction on their own: then there is nothing to commit.)
        if (own && sqlite3_get_autocommit(m_db) == 0) {
            if (auto committed = run(QStringLiteral("COMMIT"), {}, nullptr); !committed) {
                run(QStringLiteral("ROLLBACK"), {}, nullptr);
                // An earlier step's error is kept in preference to the commit's.
                if (outcome)
                    outcome = std::unexpected(committed.error());
            }
        }
        return outcome;
    }

    // A job's failure, or a failure to begin or commit, leaves nothing behind.
    std::exception_ptr runTransaction(
        const std::function<void(DatabaseBridge::Connection&)>& job, DatabaseBridge::Connection& connection)
    {
        // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails before the job
        // has done any work. Inside an open transaction a savepoint is used instead, so that a
        // failure undoes this job's changes and not those made before it.
        const bool own = m_db && sqlite3_get_autocommit(m_db) != 0;
        const QString begin = own ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT job");
        if (auto begun = run(begin, {}, nullptr); !begun)
            return std::make_exception_ptr(DatabaseError(begun.error()));
        std::exception_ptr failure;
        try {
            job(connection);
        } catch (...) {
            // Kept as a value so that it can cross to the awaiting side, whatever its type.
            failure = std::current_exception();
        }
        if (!failure) {
            const QString end = own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE job");
            if (auto committed = run(end, {}, nullptr); !committed)
                failure = std::make_exception_ptr(DatabaseError(committed.error()));
        }
        if (failure) {
            if (own) {
                // Some errors make SQLite roll back on its own; a ROLLBACK would then have no
                // transaction to end.
                if (sqlite3_get_autocommit(m_db) == 0)
                    run(QStringLiteral("ROLLBACK"), {}, nullptr);
            } else {
                // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes
                // it.
                run(QStringLiteral("ROLLBACK TO job"), {}, nullptr);
                run(QStringLiteral("RELEASE job"), {}, nullptr);
            }
        }
        return failure;
    }

private:
    // 256 MiB, the upper limit of how much of the file is mapped, not memory taken in advance.
    static constexpr qint64 mapSize = 256 * 1024 * 1024;

    void setMapSize(qint64 bytes) { run(QStringLiteral("PRAGMA mmap_size = %1").arg(bytes), {}, nullptr); }

    std::expected<Statement, QString> prepare(const QString& sql)
    {
        // The key is the exact text, so a different space or letter case makes another entry.
        if (sqlite3_stmt* cached = m_cache.value(sql))
            return std::expected<Statement, QString>(std::in_place, cached, true);
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // Compiles the first statement of the text and points tail behind it. "SELECT 1; " leaves
        // the last space over, so it runs but is not cached.
        const int rc = sqlite3_prepare_v3(
            m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK)
            return std::unexpected(sqliteError(m_db, rc, m_path));
        // Only a text that is exactly one statement is kept for the next time.
        const bool cacheable = stmt && tail == utf8.constData() + utf8.size();
        if (cacheable) {
            // A full cache is emptied as a whole: the 65th different text finalizes the 64 held
            // and becomes the only entry. None of them is in use at that moment, because run holds
            // one statement at a time.
            if (m_cache.size() >= statementCacheSize) {
                for (sqlite3_stmt* old : std::as_const(m_cache))
                    sqlite3_finalize(old);
                m_cache.clear();
            }
            m_cache.insert(sql, stmt);
        }
        return std::expected<Statement, QString>(std::in_place, stmt, cacheable);
    }

    sqlite3* m_db = nullptr;
    QString m_path;
    // Kept so that statements run after a failed open report why it failed.
    QString m_openError;
    QHash<QString, sqlite3_stmt*> m_cache;
};

namespace {

// Lambdas that capture by move are built outside coroutines: GCC 12 mishandles
// init-captures of coroutine parameters.
template <typename T, typename Job> QFuture<T> postJob(QObject* worker, Job job)
{
    // Shared with the queued call, which needs the promise after this function has returned.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        worker,
        [promise, job = std::move(job)]() mutable {
            // A job must return its failure as a value; an exception leaving it here would escape
            // into the thread's event loop.
            promise->addResult(job());
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

} // namespace

DatabaseBridge::DatabaseBridge(QObject* parent)
    : QObject(parent)
    , m_worker(new Worker)
    , m_ready(std::make_shared<QPromise<std::expected<void, QString>>>())
{
    m_ready->start();
    m_thread.setObjectName(QStringLiteral("mirvo-db"));
    // Qt does not move an object that has a parent, so the worker is created without one and the
    // destructor deletes it.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

// Must not run on the database thread, where the blocking call would wait for itself.
DatabaseBridge::~DatabaseBridge()
{
    // Statements already queued still run; the connection closes after them.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    // Comes after the deletion, because a stopped event loop would no longer run queued jobs. The
    // wait is needed since a QThread must not be destroyed while running.
    m_thread.quit();
    m_thread.wait();
}

void DatabaseBridge::open(const QString& path)
{
    // Returns at once; whether the file could be opened is learnt from opened().
    m_path = path;
    m_opened = postJob<std::expected<void, QString>>(
        m_worker, [worker = m_worker, path] { return worker->open(path); });
}

QCoro::Task<> DatabaseBridge::opened() const
{
    // Before open is called the future is default-constructed, and no result would ever arrive.
    if (!m_opened.isValid())
        throw DatabaseError(QStringLiteral("database is not open"));
    const auto outcome = co_await m_opened;
    if (!outcome)
        throw DatabaseError(outcome.error());
}

void DatabaseBridge::reportReady(const std::expected<void, QString>& outcome)
{
    // The first report decides; later ones are dropped.
    if (m_ready->future().isFinished())
        return;
    m_ready->addResult(outcome);
    m_ready->finish();
}

QCoro::Task<> DatabaseBridge::ready() const
{
    // Waits until reportReady is called, even if the file is long open. The future is copied into
    // the coroutine, so this object is not read after the wait.
    const auto future = m_ready->future();
    const auto outcome = co_await future;
    if (!outcome)
        throw DatabaseError(outcome.error());
}

void DatabaseBridge::releaseMemory()
{
    // Takes its turn behind the jobs already queued, and nothing waits for it.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->releaseMemory(); }, Qt::QueuedConnection);
}

// The worker writes through `rows`, so its target must live until the future finishes; null
// discards the rows.
QFuture<std::expected<ExecResult, QString>> DatabaseBridge::post(QString sql, QVariantList params, Rows* rows)
{
    ++m_statementCount;
    return postJob<std::expected<ExecResult, QString>>(
        m_worker, [worker = m_worker, sql = std::move(sql), params = std::move(params), rows] {
            return worker->run(sql, params, rows);
        });
}

QCoro::Task<ExecResult> DatabaseBridge::execute(QString sql, QVariantList params)
{
    const auto outcome = co_await post(std::move(sql), std::move(params), nullptr);
    if (!outcome)
        throw DatabaseError(outcome.error());
    co_return *outcome;
}

QFuture<std::expected<void, QString>> DatabaseBridge::postInOrder(QList<Step> steps)
{
    // Counts the steps when they are posted, whether or not they run later; the surrounding BEGIN
    // and COMMIT are not counted.
    m_statementCount += quint64(steps.size());
    return postJob<std::expected<void, QString>>(
        m_worker, [worker = m_worker, steps = std::move(steps)] { return worker->runInOrder(steps); });
}

QCoro::Task<> DatabaseBridge::executeInOrder(QList<Step> steps)
{
    const auto outcome = co_await postInOrder(std::move(steps));
    if (!outcome)
        throw DatabaseError(outcome.error());
}

// Calls the worker directly, because the job is already on its thread and waiting there for a
// queued statement would never end. The exception makes runTransaction roll back unless the job
// catches it.
ExecResult DatabaseBridge::Connection::execute(const QString& sql, const QVariantList& params)
{
    auto outcome = m_worker.run(sql, params, nullptr);
    if (!outcome)
        throw DatabaseError(outcome.error());
    return *outcome;
}

Rows DatabaseBridge::Connection::select(const QString& sql, const QVariantList& params)
{
    Rows rows;
    if (auto outcome = m_worker.run(sql, params, &rows); !outcome)
        throw DatabaseError(outcome.error());
    return rows;
}

QFuture<std::exception_ptr> DatabaseBridge::postTransaction(std::function<void(Connection&)> job)
{
    // The whole job counts as one, however many statements it runs.
    ++m_statementCount;
    return postJob<std::exception_ptr>(m_worker, [worker = m_worker, job = std::move(job)] {
        // Exists only while the job runs, so a job must not keep the reference.
        Connection connection(*worker);
        return worker->runTransaction(job, connection);
    });
}

// The job runs on the database thread, so what it captures must be usable there. An exception it
// throws is rethrown here, to the awaiting caller, with its own type.
QCoro::Task<> DatabaseBridge::transaction(std::function<void(Connection&)> job)
{
    const std::exception_ptr failure = co_await postTransaction(std::move(job));
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<Rows> DatabaseBridge::select(QString sql, QVariantList params)
{
    // Filled on the worker; read here only after the statement has finished.
    auto rows = std::make_shared<Rows>();
    // The coroutine holds `rows` across the wait, which keeps the pointer passed to post valid.
    const auto outcome = co_await post(std::move(sql), std::move(params), rows.get());
    if (!outcome)
        throw DatabaseError(outcome.error());
    co_return std::move(*rows);
}

} // namespace mirvo::store
