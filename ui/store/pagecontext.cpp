#include "store/pagecontext.h"

#include "store/schema.h"

#include <QCoroFuture>
#include <QPromise>
#include <QQmlEngine>

namespace mirvo::store {

using namespace Qt::StringLiterals;

namespace {
constexpr char enginePropertyName[] = "mirvoPageContext";
}

PageContext::PageContext(QString label, OpenMode mode, Services services, QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
    , m_mode(mode)
    , m_services(std::move(services))
    , m_secrets(m_services.dataFolder)
{
}

void PageContext::attachTo(QQmlEngine& engine)
{
    engine.setProperty(enginePropertyName, QVariant::fromValue<QObject*>(this));
}

PageContext* PageContext::of(const QQmlEngine* engine)
{
    return engine ? qobject_cast<PageContext*>(engine->property(enginePropertyName).value<QObject*>())
                  : nullptr;
}

QCoro::Task<DatabaseBridge*> PageContext::openDatabase()
{
    if (!m_opened.isValid()) {
        auto promise = std::make_shared<QPromise<std::expected<void, QString>>>();
        m_opened = promise->future();
        promise->start();
        open(promise); // runs on by itself; the promise carries the outcome
    }
    const auto opened = m_opened;
    const auto outcome = co_await opened;
    if (!outcome)
        throw DatabaseError(outcome.error());
    co_return &m_services.database;
}

QCoro::Task<> PageContext::open(std::shared_ptr<QPromise<std::expected<void, QString>>> promise)
{
    std::expected<void, QString> outcome;
    try {
        DatabaseBridge& db = m_services.database;
        co_await db.opened();
        if (m_mode == OpenMode::Initialise)
            co_await initialiseDatabase(db);
        else
            co_await db.execute(u"PRAGMA foreign_keys = ON"_s);
    } catch (const DatabaseError& error) {
        outcome = std::unexpected(error.message());
    }
    promise->addResult(outcome);
    promise->finish();
}

PronunciationPlayer& PageContext::pronunciation()
{
    if (!m_pronunciation)
        m_pronunciation = std::make_unique<PronunciationPlayer>(m_services.invoke);
    return *m_pronunciation;
}

QCoro::Task<CommandResult> PageContext::invoke(QString name, Json args) const
{
    if (!m_services.invoke)
        co_return std::unexpected(u"no command bridge"_s);
    co_return co_await m_services.invoke(std::move(name), std::move(args));
}

} // namespace mirvo::store
